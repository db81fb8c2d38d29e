#include "server/security/logon_throttle.h"

#include <gtest/gtest.h>

#include <chrono>

namespace pelora::server {
namespace {

using namespace std::chrono_literals;

class LogonThrottleTest : public ::testing::Test {
protected:
    LogonThrottleTest() {
        settings_.freeAttempts = 2;
        settings_.firstDelay = 1s;
        settings_.maxDelay = 4s;
        settings_.lockOutAttempts = 6;
        settings_.forgetAfter = 60s;
    }

    // Waits out whatever delay the address has earned.
    void waitOut() { clock_.advance(settings_.maxDelay); }

    ThrottleSettings settings_;
    ManualClock clock_{std::chrono::system_clock::time_point{} + 1'800'000'000s};
    LogonThrottle throttle_{settings_, clock_};
    static constexpr std::uint32_t kUser = 7;
};

TEST_F(LogonThrottleTest, TheDelayGrowsWithEachUnprovenAttemptUpToItsCap) {
    const std::chrono::milliseconds expected[] = {0s, 0s, 1s, 2s, 4s, 4s};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(throttle_.mayTryUnknownId("10.0.0.1")) << i;
        throttle_.countUnknownId("10.0.0.1");
        if (expected[i] > 0s) {
            clock_.advance(expected[i] - 1ms);
            EXPECT_FALSE(throttle_.mayTryUnknownId("10.0.0.1")) << "attempt " << i + 1;
            EXPECT_FALSE(throttle_.mayChallenge("10.0.0.1", kUser, false)) << i;
            clock_.advance(1ms);
        }
        EXPECT_TRUE(throttle_.mayTryUnknownId("10.0.0.1")) << "attempt " << i + 1;
    }
    // Another address is not held back by this one.
    EXPECT_TRUE(throttle_.addresses().isClean("10.0.0.2"));
    // An address idle for long enough starts afresh.
    clock_.advance(settings_.forgetAfter);
    EXPECT_TRUE(throttle_.addresses().isClean("10.0.0.1"));
}

// The guesser spreads over addresses: the account itself is delayed, then locked out, for every
// address with attempts on record, while a clean address (the owner's) still gets a challenge.
TEST_F(LogonThrottleTest, AHeldAccountRefusesGuessersButNotACleanAddress) {
    int address = 0;
    auto guesser = [&] { return "10.1.0." + std::to_string(address); };
    bool locked = false;
    for (int i = 0; i < settings_.lockOutAttempts; ++i) {
        address = i % 3;
        waitOut();
        ASSERT_TRUE(throttle_.mayChallenge(guesser(), kUser, false)) << i;
        locked = throttle_.countChallenge(guesser(), kUser);
        EXPECT_EQ(locked, i + 1 == settings_.lockOutAttempts) << i;
        if (i + 1 > settings_.freeAttempts && !locked) {
            EXPECT_TRUE(throttle_.mayChallenge("10.1.0.9", kUser, false)) << i;
            address = (i + 1) % 3;
            EXPECT_FALSE(throttle_.mayChallenge(guesser(), kUser, false))
                << "a guesser's address gets through a delayed account, attempt " << i + 1;
        }
    }
    ASSERT_TRUE(locked);
    // The lock-out now lives with the caller (the database); the account's own count restarts.
    waitOut();
    EXPECT_TRUE(throttle_.accounts().isClean(std::to_string(kUser)));
    for (int a = 0; a < 3; ++a) {
        address = a;
        EXPECT_FALSE(throttle_.mayChallenge(guesser(), kUser, true)) << guesser();
    }
    EXPECT_TRUE(throttle_.mayChallenge("192.168.5.5", kUser, true));
    // Nor does the lock-out reach other accounts.
    EXPECT_TRUE(throttle_.mayChallenge(guesser(), kUser + 1, false));
}

TEST_F(LogonThrottleTest, AProvenLogonTakesBackItsAttemptAndClearsTheAccount) {
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(throttle_.mayChallenge("10.2.0.1", kUser, false)) << i;
        throttle_.countChallenge("10.2.0.1", kUser);
        throttle_.countProven("10.2.0.1", kUser);
    }
    EXPECT_TRUE(throttle_.addresses().isClean("10.2.0.1"));
    EXPECT_TRUE(throttle_.accounts().isClean(std::to_string(kUser)));

    // A proven logon does not wash a guesser's other attempts away.
    for (int i = 0; i < 3; ++i) {
        throttle_.countChallenge("10.2.0.1", kUser + 1);
    }
    throttle_.countChallenge("10.2.0.1", kUser);
    throttle_.countProven("10.2.0.1", kUser);
    EXPECT_EQ(throttle_.addresses().attempts("10.2.0.1"), 3);
    EXPECT_TRUE(throttle_.addresses().isDelayed("10.2.0.1"));
}

TEST_F(LogonThrottleTest, TrackedKeysStayBounded) {
    settings_.maxTrackedKeys = 4;
    for (int i = 0; i < 50; ++i) {
        throttle_.countUnknownId("10.3.0." + std::to_string(i));
        clock_.advance(1ms);
        EXPECT_LE(throttle_.addresses().trackedKeys(), 4u);
    }
    // The newest keys are the ones kept.
    EXPECT_FALSE(throttle_.addresses().isClean("10.3.0.49"));
    EXPECT_TRUE(throttle_.addresses().isClean("10.3.0.0"));
}

TEST(PeerAddress, DropsThePort) {
    EXPECT_EQ(addressOfPeer("127.0.0.1:5000"), "127.0.0.1");
    EXPECT_EQ(addressOfPeer("::1:5000"), "::1");
    EXPECT_EQ(addressOfPeer("unknown peer"), "unknown peer");
}

// A load generator's address, trusted by the operator, logs many accounts on at once; each
// account still earns its own delay and lock-out there, and other addresses are unaffected.
TEST_F(LogonThrottleTest, ATrustedAddressIsNotHeldBackButItsAccountsAre) {
    settings_.trustedAddresses = {"127.0.0.1"};
    for (std::uint32_t user = 100; user < 150; ++user) {
        ASSERT_TRUE(throttle_.mayTryUnknownId("127.0.0.1")) << user;
        ASSERT_TRUE(throttle_.mayChallenge("127.0.0.1", user, false)) << user;
        throttle_.countChallenge("127.0.0.1", user);
        throttle_.countUnknownId("127.0.0.1");
    }
    EXPECT_TRUE(throttle_.addresses().isClean("127.0.0.1"));
    EXPECT_FALSE(throttle_.mayChallenge("127.0.0.1", kUser, /*lockedOut=*/true));

    bool locked = false;
    for (int i = 0; i < settings_.lockOutAttempts && !locked; ++i) {
        waitOut();
        ASSERT_TRUE(throttle_.mayChallenge("127.0.0.1", kUser, false)) << i;
        locked = throttle_.countChallenge("127.0.0.1", kUser);
    }
    EXPECT_TRUE(locked);

    for (int i = 0; i < settings_.freeAttempts; ++i) {
        throttle_.countUnknownId("10.9.0.1");
    }
    throttle_.countUnknownId("10.9.0.1");
    EXPECT_FALSE(throttle_.mayTryUnknownId("10.9.0.1"));
}

}  // namespace
}  // namespace pelora::server
