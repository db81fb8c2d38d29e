/*
 * Checks the sign-up limit per address and the bound on remembered addresses. A manual clock moves
 * time, so the one-hour window is tested to the second without waiting.
 */
#include "server/security/sign_up_limiter.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pelora::server {
namespace {

using namespace std::chrono_literals;

TEST(SignUpLimiter, AllowsSoManyPerAddressInAnyHour) {
    SignUpLimits limits;
    limits.perAddressPerHour = 3;
    ManualClock clock{std::chrono::system_clock::time_point{} + 1'800'000'000s};
    SignUpLimiter limiter(limits, clock);

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(limiter.mayCreate("10.0.0.1")) << i;
        limiter.countCreated("10.0.0.1");
        clock.advance(10min);
    }
    // The sign-ups were made at 0, 10 and 20 minutes and the clock now stands at 30, so all three
    // still count.
    EXPECT_FALSE(limiter.mayCreate("10.0.0.1"));
    EXPECT_TRUE(limiter.mayCreate("10.0.0.2"));
    // The window slides: the first sign-up leaves it an hour after it was made.
    clock.advance(30min - 1s);
    // This is 59:59 after the first sign-up; one second later it is exactly an hour old and drops
    // out.
    EXPECT_FALSE(limiter.mayCreate("10.0.0.1"));
    clock.advance(1s);
    EXPECT_TRUE(limiter.mayCreate("10.0.0.1"));
    limiter.countCreated("10.0.0.1");
    // The times at 10, 20 and 60 minutes fill the window again.
    EXPECT_FALSE(limiter.mayCreate("10.0.0.1"));
}

TEST(SignUpLimiter, ZeroClosesSignUpsAndTrackedAddressesStayBounded) {
    SignUpLimits limits;
    limits.perAddressPerHour = 0;
    ManualClock clock{std::chrono::system_clock::time_point{} + 1'800'000'000s};
    SignUpLimiter closed(limits, clock);
    EXPECT_FALSE(closed.mayCreate("10.0.0.1"));

    // The limiter reads `limits` by reference, so `closed` sees these changes too; it is not asked
    // again.
    limits.perAddressPerHour = 1;
    limits.maxTrackedAddresses = 3;
    SignUpLimiter limiter(limits, clock);
    for (int i = 0; i < 20; ++i) {
        limiter.countCreated("10.1.0." + std::to_string(i));
        clock.advance(1s);
    }
    // Only the newest addresses are still remembered.
    EXPECT_FALSE(limiter.mayCreate("10.1.0.19"));
    // Only 20 seconds have passed, so this sign-up has not expired: the address is allowed because
    // it was evicted. Addresses 17, 18 and 19 remain.
    EXPECT_TRUE(limiter.mayCreate("10.1.0.0"));
}

}  // namespace
}  // namespace pelora::server
