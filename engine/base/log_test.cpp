#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLogListener([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override {
        setLogListener(nullptr);
        setLogToStandardError(true);
    }
    std::vector<std::string> lines;
};

// Lines up to and past the length formatted without an allocation, with and without trailing
// newlines, reach both stderr and the listener whole.
TEST_F(LogTest, ShortAndLongLinesReachStandardErrorAndTheListenerWhole) {
    const std::string longText(2000, 'x');
    const std::string edge(511 - 6, 'y');  // "edge: " + this is the longest short line
    ::testing::internal::CaptureStderr();
    log("seat %d of %s", 3, "table");
    log("long: %s\n\n", longText.c_str());
    log("edge: %s", edge.c_str());
    log("edge: %sz", edge.c_str());
    log("%s", "");
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::vector<std::string> expected = {"seat 3 of table", "long: " + longText,
                                               "edge: " + edge, "edge: " + edge + "z", ""};
    EXPECT_EQ(lines, expected);
    std::string joined;
    for (const auto& line : expected) {
        joined += line + "\n";
    }
    EXPECT_EQ(err, joined);
}

TEST_F(LogTest, TurnedOffStandardErrorGetsNothingAndTheListenerStillHearsEveryLine) {
    setLogToStandardError(false);
    ::testing::internal::CaptureStderr();
    log("session %llu: closed (%s)", 7ULL, "peer closed");
    log("long: %s", std::string(1000, 'q').c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "session 7: closed (peer closed)");
    EXPECT_EQ(lines[1], "long: " + std::string(1000, 'q'));

    setLogToStandardError(true);
    ::testing::internal::CaptureStderr();
    log("back");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "back\n");
}

}  // namespace
}  // namespace engine
