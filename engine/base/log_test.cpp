// The log's lines as its listener receives them: formatted, without their trailing newlines,
// whole however long they are.

#include "engine/base/log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/base/testing/log_capture.h"

namespace {

TEST(Log, TheListenerGetsEachFormattedLineWhole) {
    // The log formats into a buffer of 512 bytes first and again for a longer line.
    const std::string justShort(511, 's');
    const std::string justLong(512, 'e');
    const std::string longName(3000, 'n');
    const struct {
        const char* name;
        std::function<void()> write;
        std::string expected;
    } cases[] = {
        {"plain", [] { engine::log("a %d b %s", 7, "c"); }, "a 7 b c"},
        {"trailing newlines dropped", [] { engine::log("x\n\n"); }, "x"},
        {"inner newline kept", [] { engine::log("x\ny"); }, "x\ny"},
        {"empty", [] { engine::log("%s", ""); }, ""},
        {"one byte short of the buffer", [&] { engine::log("%s", justShort.c_str()); }, justShort},
        {"the buffer's size", [&] { engine::log("%s", justLong.c_str()); }, justLong},
        {"longer, with a newline to drop", [&] { engine::log("[%s] %d\n", longName.c_str(), 42); },
         "[" + longName + "] 42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::LogCapture capture;
        c.write();
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0], c.expected);
    }
}

}  // namespace
