#include "engine/base/log_throttle.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace std::chrono_literals;

TEST(LogThrottleTest, WritesItsLinesPerWindowAndCountsTheRestUntilTheWindowIsOver) {
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    LogThrottle throttle(LogLimit{2, 10s});
    EXPECT_TRUE(throttle.admit(start));
    EXPECT_TRUE(throttle.admit(start + 1s));
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(throttle.admit(start + 2s));
    }
    // Not before the window is over: the count would come out in pieces.
    EXPECT_EQ(throttle.takeSuppressedIfOver(start + 9s), 0u);
    EXPECT_EQ(throttle.takeSuppressedIfOver(start + 10s), 5u);
    EXPECT_EQ(throttle.takeSuppressedIfOver(start + 11s), 0u);

    // A new window opens with the next line.
    EXPECT_TRUE(throttle.admit(start + 30s));
    EXPECT_TRUE(throttle.admit(start + 30s));
    EXPECT_FALSE(throttle.admit(start + 31s));
    // At the end of a session the count goes out whether the window is over or not.
    EXPECT_EQ(throttle.takeSuppressed(), 1u);
    EXPECT_EQ(throttle.takeSuppressed(), 0u);
}

// A line after a quiet spell opens a new window even when nobody took the count in between;
// the count stays until it is taken.
TEST(LogThrottleTest, ALateLineOpensANewWindowAndKeepsTheOldCount) {
    const auto start = std::chrono::steady_clock::time_point{} + 1h;
    LogThrottle throttle(LogLimit{1, 10s});
    EXPECT_TRUE(throttle.admit(start));
    EXPECT_FALSE(throttle.admit(start));
    EXPECT_TRUE(throttle.admit(start + 20s));
    EXPECT_EQ(throttle.takeSuppressedIfOver(start + 21s), 0u);
    EXPECT_EQ(throttle.takeSuppressed(), 1u);
}

}  // namespace
}  // namespace engine
