// The logon service's defences against a hostile peer, through the real server on loopback:
// password guessing, challenge floods and sign-up farms.

#include "server/logon_service.h"

#include <gtest/gtest.h>

#include <chrono>

#include "net/messages/account_messages.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackClient;
using testing::readLogonReply;

constexpr const char* kPassword = "s3cret-Pass";

class LogonServiceTest : public testing::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        addAccount("demo01", "demonick", kPassword);
        clock_ = &useManualClock(std::chrono::system_clock::time_point{} + 1'800'000'000s);
    }

    std::unique_ptr<LoopbackClient> connectFrom(const std::string& localAddress) {
        return std::make_unique<LoopbackClient>(server_->port(), config_.scrambler, localAddress);
    }

    // A logon on a fresh connection from `address`, as a guesser that reconnects would make
    // it: "ok", "wrong" (the proof failed) or "refused" (no challenge was given).
    std::string logonFrom(const std::string& address, const std::string& password) {
        auto reply = connectFrom(address)->logon("demo01", password);
        if (reply && reply->opcode() == OP_SC_LOGON_CHALLENGE) {
            return "refused";
        }
        const auto result = readLogonReply(reply).result;
        return result == 0 ? "ok" : result == 1 ? "wrong" : "result " + std::to_string(result);
    }

    // True when the logon was answered at once, without a challenge.
    static bool refusedAtChallenge(LoopbackClient& client, const std::string& loginId) {
        auto reply = client.startLogon(loginId);
        if (!reply || reply->opcode() != OP_SC_LOGON_CHALLENGE) {
            return false;
        }
        return reply->read<std::uint8_t>() == 1 && !reply->hasRemaining();
    }

    std::int64_t lockedUntil() {
        return AccountStore::open(config_.databasePath, clock())
            ->findByLoginId("demo01")
            ->lockedUntil;
    }

    ManualClock* clock_ = nullptr;
};

// Reconnecting after each failure used to give unlimited guesses, and the right password
// worked straight after them.
TEST_F(LogonServiceTest, GuessesFromOneAddressEarnAGrowingDelayThatHoldsTheRightPasswordToo) {
    config_.logonThrottle.freeAttempts = 3;
    config_.logonThrottle.firstDelay = 2s;
    config_.logonThrottle.maxDelay = 4s;
    startServer();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(logonFrom("127.0.0.1", "guess" + std::to_string(i)), "wrong") << i;
    }
    // The fourth guess earned two seconds: until then every logon is refused unchallenged.
    EXPECT_TRUE(refusedAtChallenge(*connect(), "demo01"));
    EXPECT_TRUE(refusedAtChallenge(*connect(), "nobody"));
    EXPECT_EQ(logonFrom("127.0.0.1", kPassword), "refused");
    clock_->advance(2s);
    EXPECT_EQ(logonFrom("127.0.0.1", "guess4"), "wrong");
    // The next wait is longer.
    clock_->advance(2s);
    EXPECT_EQ(logonFrom("127.0.0.1", kPassword), "refused");
    clock_->advance(2s);
    EXPECT_EQ(logonFrom("127.0.0.1", kPassword), "ok");
    EXPECT_EQ(counters().logonsThrottled.load(), 4u);
}

// Guesses spread over addresses lock the account; the guessers are held while a clean
// address (the owner's) still logs on, the lock runs out, and the operator can lift it.
TEST_F(LogonServiceTest, ALockOutHoldsGuessersButNotTheOwnerAndRunsOut) {
    config_.logonThrottle.freeAttempts = 2;
    config_.logonThrottle.firstDelay = 1s;
    config_.logonThrottle.maxDelay = 1s;
    config_.logonThrottle.lockOutAttempts = 4;
    config_.logonThrottle.lockOutFor = 600s;
    startServer();
    const std::string guessers[] = {"127.0.0.2", "127.0.0.3"};
    auto lockOut = [&] {
        for (int i = 0; i < 4; ++i) {
            clock_->advance(1s);
            ASSERT_EQ(logonFrom(guessers[i % 2], "guess" + std::to_string(i)), "wrong") << i;
        }
    };
    lockOut();
    EXPECT_EQ(lockedUntil(), unixSeconds(*clock_) + 600);
    clock_->advance(5s);
    for (const auto& address : guessers) {
        EXPECT_EQ(logonFrom(address, kPassword), "refused") << address;
    }

    // The operator lifts it.
    ASSERT_TRUE(AccountStore::open(config_.databasePath, clock())->unlock("demo01"));
    EXPECT_EQ(logonFrom(guessers[0], kPassword), "ok");

    // Locked again, it runs out on its own.
    lockOut();
    clock_->advance(599s);
    EXPECT_EQ(logonFrom(guessers[1], kPassword), "refused");
    clock_->advance(1s);
    EXPECT_EQ(logonFrom(guessers[1], kPassword), "ok");

    // Locked a third time, the owner logs on from an address with no failures, which ends it.
    lockOut();
    EXPECT_GT(lockedUntil(), 0);
    EXPECT_EQ(logonFrom("127.0.0.4", kPassword), "ok");
    EXPECT_EQ(lockedUntil(), 0);
}

// Logons without proofs used to fetch fresh challenges without limit, until a recorded proof's
// challenge came round again.
TEST_F(LogonServiceTest, ChallengesCountAgainstTheThrottleAndOnlyTheLatestIsAnswered) {
    config_.logonThrottle.freeAttempts = 6;
    config_.maxFailedLogons = 5;
    startServer();

    auto client = connect();
    auto first = client->startLogon("demo01");
    auto second = client->startLogon("demo01");
    ASSERT_TRUE(first && second);
    const auto firstChallenge = LogonChallengeReply::read(*first);
    const auto secondChallenge = LogonChallengeReply::read(*second);
    ASSERT_TRUE(firstChallenge && secondChallenge);
    ASSERT_EQ(secondChallenge->result, 0);
    if (firstChallenge->challenge != secondChallenge->challenge) {
        // The replaced challenge is dead: its right answer no longer logs on.
        client->send(
            LogonProofRequest{::computeLogonProof(firstChallenge->challenge, "demo01", kPassword)}
                .packet());
        EXPECT_EQ(readLogonReply(client->receive()).result, 1);
    }

    // A flood of logons, reconnecting whenever the server closes: two challenges so far, five
    // more before the address must wait, and one connection never gets past five.
    int challenges = 2;
    int perConnection = 0;
    for (int i = 0; i < 40; ++i) {
        auto reply = client->startLogon("demo01");
        if (!reply) {
            EXPECT_LE(perConnection, 5);
            client = connect();
            perConnection = 0;
            continue;
        }
        ++perConnection;
        const auto read = LogonChallengeReply::read(*reply);
        ASSERT_TRUE(read);
        challenges += read->result == 0 ? 1 : 0;
    }
    EXPECT_EQ(challenges, 7);
    EXPECT_TRUE(refusedAtChallenge(*connect(), "demo01"));
}

TEST_F(LogonServiceTest, SignUpsAreLimitedPerConnectionAndPerAddressAndPaidByTheHouse) {
    config_.signUpLimits.perSession = 2;
    config_.signUpLimits.perAddressPerHour = 3;
    config_.newAccountMoney = 500;
    config_.newAccountSilver = 7;
    config_.newAccountCash = 3;
    startServer();
    int next = 0;
    auto signUp = [&](LoopbackClient& client) {
        const std::string n = std::to_string(next++);
        client.send(MemberJoinRequest{
            .loginId = "farm0" + n, .nickname = "farm" + n, .password = "pass99", .phone = "0123"}
                        .packet());
        auto reply = client.receive();
        EXPECT_TRUE(reply && reply->opcode() == OP_SC_MEMBER_JOIN);
        return reply ? reply->read<std::uint8_t>() : 0xEE;
    };
    auto first = connect();
    EXPECT_EQ(signUp(*first), 1);
    EXPECT_EQ(signUp(*first), 1);
    EXPECT_EQ(signUp(*first), 0) << "a third account on one connection";
    auto second = connect();
    EXPECT_EQ(signUp(*second), 1);
    EXPECT_EQ(signUp(*second), 0) << "a fourth account from one address in an hour";
    EXPECT_EQ(signUp(*connectFrom("127.0.0.2")), 1);
    clock_->advance(1h);
    EXPECT_EQ(signUp(*second), 1);
    EXPECT_EQ(counters().signUps.load(), 5u);
    EXPECT_EQ(counters().signUpsLimited.load(), 2u);

    const auto logon = readLogonReply(connect()->logon("farm00", "pass99"));
    ASSERT_EQ(logon.result, 0);
    EXPECT_EQ(logon.money, 500);
    auto store = AccountStore::open(config_.databasePath, clock());
    auto& ledger = store->ledger();
    EXPECT_EQ(ledger.sumOfEntries(LedgerAccount::player(logon.userId, BalanceKind::Silver)), 7);
    EXPECT_EQ(ledger.sumOfEntries(LedgerAccount::player(logon.userId, BalanceKind::Cash)), 3);
    // The house paid the five sign-ups and the operator's account (demo01).
    EXPECT_EQ(ledger.balance(LedgerAccount::house(BalanceKind::Money)),
              -(500 * 5 + ServerConfig{}.newAccountMoney));
}

}  // namespace
}  // namespace pelora::server
