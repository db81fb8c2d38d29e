/*
 * Checks that advancing the hand-moved clock moves wall and monotonic time together while setting
 * it moves wall time alone, and that the system clock agrees with the standard library.
 */
#include "server/core/clock.h"

#include <gtest/gtest.h>

namespace pelora::server {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

TEST(ManualClock, MovesOnlyWhenTold) {
    ManualClock clock(system_clock::time_point(1'800'000'000s));
    const auto monotonicStart = clock.monotonicTime();
    EXPECT_EQ(unixSeconds(clock), 1'800'000'000);
    EXPECT_EQ(unixSeconds(clock), 1'800'000'000);

    // The 500 ms vanish from the whole-second reading, 1,800,000,000 + 5,400 = 1,800,005,400, but
    // stay in the monotonic difference.
    clock.advance(90min + 500ms);
    EXPECT_EQ(unixSeconds(clock), 1'800'005'400);
    EXPECT_EQ(clock.monotonicTime() - monotonicStart, 90min + 500ms);

    // A wall-clock change (an operator setting the date back) leaves monotonic time alone.
    clock.setWallTime(system_clock::time_point(1'000'000'000s));
    EXPECT_EQ(unixSeconds(clock), 1'000'000'000);
    EXPECT_EQ(clock.monotonicTime() - monotonicStart, 90min + 500ms);
}

TEST(SystemClock, ReadsTheSystemTime) {
    const auto before =
        std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch())
            .count();
    const auto now = unixSeconds(systemClock());
    EXPECT_GE(now, before);
    // Allows a slow run up to 5 seconds between the two readings.
    EXPECT_LE(now, before + 5);
}

}  // namespace
}  // namespace pelora::server
