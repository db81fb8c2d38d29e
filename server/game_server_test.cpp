/*
 * Runs a game server and talks to it through loopback clients, then checks the replies, the
 * counters, the log and the database. The fixture adds one account, demo01; a test may still
 * change config_, the clock or the database before it calls startServer and connects. Replies are
 * read in the order they arrive, so an expected reply has to be taken before the next one is
 * looked at. A version check serves as a marker: when its answer is the next message, nothing sent
 * before it was answered. The log tests stop the server before they read the collected lines.
 */
#include "server/game_server.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <mutex>

#include "engine/base/log.h"
#include "net/messages/account_messages.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "net/wire_trace.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using testing::LoopbackClient;
using testing::readLogonReply;

// Adds demo01 and the helpers on top of the shared fixture. The server is not started here,
// because settings such as maxFailedLogons have to be in place before startServer.
class GameServerTest : public testing::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        addAccount("demo01", "demonick", "s3cret-Pass");
    }

    // Changes an account behind the server's back, as an operator's tool would.
    void updateAccount(const char* sql) {
        // A connection of its own to the same file, so the change goes round the server's store.
        // If the open fails, ASSERT_EQ leaves this helper only; the calling test runs on with the
        // failure recorded.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(config_.databasePath.c_str(), &raw), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
    }

    // Takes the packet by non-const reference because a read moves its position: the caller can go
    // on to hasRemaining() or later fields. A missing packet is recorded as a failure and gives
    // 0xEE, unlike the 0, 1 and 9 the tests compare with.
    static std::uint8_t resultOf(std::optional<CPacket>& packet, std::uint16_t opcode) {
        EXPECT_TRUE(packet.has_value());
        if (!packet) {
            return 0xEE;
        }
        EXPECT_EQ(packet->opcode(), opcode);
        return packet->read<std::uint8_t>();
    }

    // Proves the session is still served: a version check gets its answer.
    static bool stillServed(LoopbackClient& client) {
        // Looks at the next message only. Replies still expected from earlier requests must be
        // read first, and an answer that should not have been sent makes this return false.
        client.send(CPacket(OP_CS_VERSION_CHECK));
        auto reply = client.receive();
        return reply && reply->opcode() == OP_SC_VERSION_CHECK;
    }
};

TEST_F(GameServerTest, VersionCheckAnswersTheRequiredVersion) {
    startServer();
    auto client = connect();
    client->send(CPacket(OP_CS_VERSION_CHECK));
    auto reply = client->receive();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->opcode(), OP_SC_VERSION_CHECK);
    EXPECT_EQ(reply->read<std::int32_t>(), 36);
    EXPECT_FALSE(reply->hasRemaining());
}

TEST_F(GameServerTest, GoodLogonCarriesEveryFieldAndServesThePostLogonQueries) {
    // 5,000,000,000 is above the unsigned 32-bit limit of 4,294,967,295, so money cut to 32 bits
    // anywhere on the way would show. The other values all differ, so swapped fields would show as
    // well.
    updateAccount(
        "UPDATE accounts SET money = 5000000000, safe_balance = 77, cash = 321, silver = 654, "
        "premium_level = 2, premium_until = strftime('%s','now') + 3600");
    startServer();
    auto client = connect();
    auto reply = client->logon("demo01", "s3cret-Pass");
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->opcode(), OP_SC_LOGON_PROOF);
    const auto logon = readLogonReply(reply);
    EXPECT_TRUE(logon.wholeMessage);
    EXPECT_EQ(logon.result, 0);
    EXPECT_EQ(logon.nickname, "demonick");
    EXPECT_EQ(logon.money, 5'000'000'000LL);
    EXPECT_EQ(logon.safeMoney, 77);
    EXPECT_EQ(logon.premiumLevel, 2);
    EXPECT_GT(logon.userId, 0u);
    EXPECT_EQ(logon.freeRefillLimit, 2000);

    // What the client sends after a logon with result 0, in its order.
    client->send(EnterGameRequest{6}.packet());
    client->send(CashQuery{}.packet());
    client->send(SilverQuery{}.packet());
    client->send(CPacket(OP_CS_PREMIUM_QUERY));
    client->send(InAppKeyQuery{4, 6}.packet());

    // All five requests are already out, so these reads also check that the answers come back in
    // request order.
    auto entered = client->receive();
    EXPECT_EQ(resultOf(entered, OP_SC_ENTER_GAME), 0);
    auto cash = client->receive();
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->opcode(), OP_SC_CASH);
    EXPECT_EQ(cash->read<std::int64_t>(), 321);
    auto silver = client->receive();
    ASSERT_TRUE(silver);
    EXPECT_EQ(silver->opcode(), OP_SC_SILVER);
    EXPECT_EQ(silver->read<std::int64_t>(), 654);
    auto premium = client->receive();
    ASSERT_TRUE(premium);
    EXPECT_EQ(premium->opcode(), OP_SC_PREMIUM);
    EXPECT_EQ(premium->read<std::int32_t>(), 2);
    const double left = premium->read<double>();
    // The time left starts at 3600 seconds and shrinks on a running clock, so a range is checked.
    // The lower bound leaves a slow run almost 100 seconds.
    EXPECT_GT(left, 3500.0);
    EXPECT_LE(left, 3600.0);
    auto publicKey = client->receive();
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(publicKey->opcode(), OP_SC_INAPP_KEY);
    std::string text;
    *publicKey >> text;
    EXPECT_EQ(text, "test-public-key");
    EXPECT_EQ(counters().logonsSucceeded.load(), 1u);
}

TEST_F(GameServerTest, PremiumLevelIsReportedOnlyWhileItsTimeLasts) {
    struct Case {
        const char* premiumUntil;
        std::int32_t level;
        bool timeLeft;
    };
    // Every row stores level 3; just the end time differs: an hour ahead, a minute ago, and 0. An
    // ended membership must be reported as level 0 although the column still says 3.
    const Case cases[] = {
        {"strftime('%s','now') + 3600", 3, true},
        {"strftime('%s','now') - 60", 0, false},
        {"0", 0, false},
    };
    startServer();
    for (const auto& c : cases) {
        updateAccount(("UPDATE accounts SET premium_level = 3, premium_until = " +
                       std::string(c.premiumUntil))
                          .c_str());
        auto client = connect();
        const auto logon = readLogonReply(client->logon("demo01", "s3cret-Pass"));
        ASSERT_EQ(logon.result, 0) << c.premiumUntil;
        EXPECT_EQ(logon.premiumLevel, c.level) << c.premiumUntil;

        client->send(CPacket(OP_CS_PREMIUM_QUERY));
        auto premium = client->receive();
        ASSERT_TRUE(premium) << c.premiumUntil;
        ASSERT_EQ(premium->opcode(), OP_SC_PREMIUM);
        EXPECT_EQ(premium->read<std::int32_t>(), c.level) << c.premiumUntil;
        EXPECT_EQ(premium->read<double>() > 0.0, c.timeLeft) << c.premiumUntil;
        EXPECT_FALSE(premium->hasRemaining());
    }
}

// On the server's own clock: the membership counts down while the session stays logged in,
// and ends to the second.
TEST_F(GameServerTest, PremiumTimeRunsOutOnTheServersClock) {
    using namespace std::chrono_literals;
    // The clock is put in place before the server starts. It begins at 1,800,000,000 seconds and
    // premium_until is 1,800,003,600, so exactly 3600 seconds remain at the logon.
    auto& clock = useManualClock(std::chrono::system_clock::time_point(1'800'000'000s));
    updateAccount("UPDATE accounts SET premium_level = 3, premium_until = 1800003600");
    startServer();
    auto client = connect();
    ASSERT_EQ(readLogonReply(client->logon("demo01", "s3cret-Pass")).premiumLevel, 3);

    auto ask = [&] {
        client->send(CPacket(OP_CS_PREMIUM_QUERY));
        auto premium = client->receive();
        EXPECT_TRUE(premium && premium->opcode() == OP_SC_PREMIUM);
        const auto level = premium ? premium->read<std::int32_t>() : -1;
        const auto left = premium ? premium->read<double>() : -1.0;
        return std::pair{level, left};
    };
    EXPECT_EQ(ask(), std::pair(3, 3600.0));
    // Time stands still between calls to advance, so the doubles can be compared exactly: 3600 -
    // 3599 leaves 1 second at level 3, and one second more brings time and level to 0 together.
    clock.advance(3599s);
    EXPECT_EQ(ask(), std::pair(3, 1.0));
    clock.advance(1s);
    EXPECT_EQ(ask(), std::pair(0, 0.0));
    // A new logon says so too.
    EXPECT_EQ(readLogonReply(connect()->logon("demo01", "s3cret-Pass")).premiumLevel, 0);
}

TEST_F(GameServerTest, ChangeGameAcceptsKnownChannelsOnly) {
    startServer();
    auto client = connect();
    ASSERT_TRUE(client->logon("demo01", "s3cret-Pass"));
    struct Case {
        std::int32_t gameKind;
        std::int32_t channel;
        std::uint8_t result;
    };
    // Result 0 accepts and 9 refuses. Game 6 is tried at 0 and 3 and just outside them, at -1 and
    // 4. Game 7 takes channel 1 but not 2, so the upper limit depends on the game, and game 5 is
    // refused even with channel 0.
    const Case cases[] = {{6, 0, 0}, {6, 3, 0}, {7, 1, 0}, {7, 2, 9},
                          {6, 4, 9}, {5, 0, 9}, {6, -1, 9}};
    for (const auto& c : cases) {
        client->send(ChangeGameRequest{c.gameKind, c.channel}.packet());
        auto reply = client->receive();
        EXPECT_EQ(resultOf(reply, OP_SC_CHANGE_GAME), c.result)
            << "game " << c.gameKind << " channel " << c.channel;
        // An accepted change sends a second message. It has to be read here, or it would be taken
        // for the reply to the next case.
        if (c.result == 0) {
            // The lobby entered: its room list (empty here) and the jackpot table follow.
            auto jackpots = client->receive();
            ASSERT_TRUE(jackpots);
            EXPECT_EQ(jackpots->opcode(), OP_SC_JACKPOT_TABLE);
        }
    }
}

TEST_F(GameServerTest, WrongPasswordFailsWithTheWholeReplyAndAllowsARetry) {
    startServer();
    auto client = connect();
    // Same letters, other case: the secret is upper-cased, so only a real difference fails.
    auto wrong = client->logon("demo01", "s3cret-Pasx");
    ASSERT_TRUE(wrong);
    ASSERT_EQ(wrong->opcode(), OP_SC_LOGON_PROOF);
    const auto failed = readLogonReply(wrong);
    EXPECT_TRUE(failed.wholeMessage);
    EXPECT_EQ(failed.result, 1);
    EXPECT_EQ(failed.userId, 0u);
    EXPECT_EQ(failed.nickname, "");

    // Nothing is served before a logon succeeds.
    client->send(CPacket(OP_CS_CASH_QUERY));
    EXPECT_TRUE(stillServed(*client));

    // The same letters with their case swapped match after upper-casing, and the earlier failure
    // has left the connection open for this try.
    auto right = client->logon("demo01", "S3CRET-pASS");
    ASSERT_TRUE(right);
    EXPECT_EQ(readLogonReply(right).result, 0);
    EXPECT_EQ(counters().logonsFailed.load(), 1u);
}

TEST_F(GameServerTest, RepeatedWrongPasswordsCloseTheSession) {
    config_.maxFailedLogons = 3;
    startServer();
    auto client = connect();
    for (int i = 0; i < 3; ++i) {
        // Each wrong try is answered in full, the third included; the close comes after that last
        // reply.
        auto reply = client->logon("demo01", "guess" + std::to_string(i));
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(readLogonReply(reply).result, 1);
    }
    EXPECT_TRUE(client->waitClosed());
}

TEST_F(GameServerTest, UnknownIdFailsAtTheChallenge) {
    startServer();
    auto client = connect();
    // The lookup is exact: other letter case or a trailing space finds no account, and neither
    // does an ID of 200 letters. The session stays open through all four, and each reply ends
    // after its result byte, with no challenge following.
    for (const std::string& id : {std::string("nobody"), std::string("DEMO01"),
                                  std::string("demo01 "), std::string(200, 'a')}) {
        auto reply = client->startLogon(id);
        ASSERT_TRUE(reply) << id;
        EXPECT_EQ(resultOf(reply, OP_SC_LOGON_CHALLENGE), 1) << id;
        EXPECT_FALSE(reply->hasRemaining());
    }
    // A proof with no challenge out is ignored.
    client->send(LogonProofRequest{}.packet());  // twenty zero bytes
    EXPECT_TRUE(stillServed(*client));
    EXPECT_EQ(counters().logonsSucceeded.load(), 0u);
}

TEST_F(GameServerTest, DuplicateLogonKicksTheOlderSession) {
    startServer();
    auto older = connect();
    ASSERT_EQ(readLogonReply(older->logon("demo01", "s3cret-Pass")).result, 0);
    auto newer = connect();
    // The newer logon succeeds while the older session is still connected. The older one is first
    // sent a kick notice carrying 5 and then closed, so the notice is read before the wait for the
    // close.
    ASSERT_EQ(readLogonReply(newer->logon("demo01", "s3cret-Pass")).result, 0);

    auto notice = older->receive();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->opcode(), OP_SC_KICK_NOTICE);
    EXPECT_EQ(notice->read<std::int32_t>(), 5);
    EXPECT_TRUE(older->waitClosed());

    EXPECT_TRUE(stillServed(*newer));
    newer->send(CPacket(OP_CS_CASH_QUERY));
    auto cash = newer->receive();
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->opcode(), OP_SC_CASH);
    EXPECT_EQ(counters().kicks.load(), 1u);
}

// Back at the login screen a player logs on again on the same connection. The new logon ends
// the old one: until it is proven the session is served as one that never logged on.
TEST_F(GameServerTest, ALogonOnALoggedInSessionEndsTheEarlierOne) {
    addAccount("other01", "othernick", "other-pass");
    startServer();
    auto client = connect();
    ASSERT_EQ(readLogonReply(client->logon("demo01", "s3cret-Pass")).result, 0);

    // A failed logon for other01 is enough to end demo01's logged-in state, so the cash query that
    // follows is refused. The counter is read just before that query to measure this one refusal.
    ASSERT_EQ(readLogonReply(client->logon("other01", "wrong-pass")).result, 1);
    const auto refusedBefore = counters().messagesRefusedForPhase.load();
    client->send(CashQuery{}.packet());
    EXPECT_TRUE(stillServed(*client)) << "the cash query got no answer of its own";
    EXPECT_EQ(counters().messagesRefusedForPhase.load(), refusedBefore + 1);

    const auto again = readLogonReply(client->logon("other01", "other-pass"));
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(again.nickname, "othernick");
    // demo01 is free again: logging it on elsewhere kicks nobody.
    auto elsewhere = connect();
    ASSERT_EQ(readLogonReply(elsewhere->logon("demo01", "s3cret-Pass")).result, 0);
    EXPECT_EQ(counters().kicks.load(), 0u);
    EXPECT_TRUE(stillServed(*client));
}

TEST_F(GameServerTest, SignUpThenLogOnWithTheNewAccount) {
    startServer();
    auto client = connect();
    // Sends a name and returns the result byte. For both checks a nonzero result means the name
    // can be used, and 0 means it is taken or not allowed, as with "Bad-ID!".
    auto check = [&](std::uint16_t opcode, const std::string& name, std::uint16_t replyOpcode) {
        CPacket request(opcode);
        request << name;
        client->send(request);
        auto reply = client->receive();
        return resultOf(reply, replyOpcode);
    };
    EXPECT_NE(check(OP_CS_MEMBER_ID_CHECK, "newbie01", OP_SC_MEMBER_CHECK), 0);
    EXPECT_EQ(check(OP_CS_MEMBER_ID_CHECK, "demo01", OP_SC_MEMBER_CHECK), 0);
    EXPECT_EQ(check(OP_CS_MEMBER_ID_CHECK, "Bad-ID!", OP_SC_MEMBER_CHECK), 0);
    EXPECT_NE(check(OP_CS_PRESENT_NICK_CHECK, "newnick", OP_SC_PRESENT_NICK_CHECK), 0);
    EXPECT_EQ(check(OP_CS_PRESENT_NICK_CHECK, "demonick", OP_SC_PRESENT_NICK_CHECK), 0);

    auto join = [&](const std::string& id, const std::string& nick, const std::string& password) {
        client->send(MemberJoinRequest{
            .loginId = id, .nickname = nick, .password = password, .phone = "0123"}
                         .packet());
        auto reply = client->receive();
        return resultOf(reply, OP_SC_MEMBER_JOIN);
    };
    EXPECT_EQ(join("newbie01", "newnick", "pass99"), 1);
    // Refused (result 0): taken ID, taken nickname, rules the dialog enforces.
    EXPECT_EQ(join("newbie01", "other1", "pass99"), 0);
    EXPECT_EQ(join("newbie02", "newnick", "pass99"), 0);
    // The IDs and nicknames of these two calls are unused, which leaves the password as the cause:
    // the first repeats the ID, the second is in capitals. Refusals are not counted as sign-ups,
    // so the counter stays at 1.
    EXPECT_EQ(join("newbie03", "nick3", "newbie03"), 0);
    EXPECT_EQ(join("newbie04", "nick4", "PASS99"), 0);
    EXPECT_EQ(counters().signUps.load(), 1u);

    EXPECT_EQ(check(OP_CS_MEMBER_ID_CHECK, "newbie01", OP_SC_MEMBER_CHECK), 0);
    EXPECT_EQ(check(OP_CS_PRESENT_NICK_CHECK, "newnick", OP_SC_PRESENT_NICK_CHECK), 0);

    auto other = connect();
    auto reply = other->logon("newbie01", "pass99");
    ASSERT_TRUE(reply);
    const auto logon = readLogonReply(reply);
    EXPECT_EQ(logon.result, 0);
    EXPECT_EQ(logon.nickname, "newnick");
    EXPECT_EQ(logon.money, config_.newAccountMoney);

    // The starting money came from the house through the ledger.
    auto store = AccountStore::open(config_.databasePath);
    // The logon shows the balance but not where it came from. Summing the entries of this player's
    // money account, through a second store on the same file, checks that the ledger accounts for
    // the whole amount.
    const auto money = LedgerAccount::player(logon.userId, BalanceKind::Money);
    EXPECT_EQ(store->ledger().sumOfEntries(money), config_.newAccountMoney);
}

TEST_F(GameServerTest, SqlMetacharactersInAnIdAreStoredAndMatchedLiterally) {
    // Pasted into SQL text, the quote would end the string early and the rest could run as a
    // statement. Handled as data it is an ordinary ID that logs on and gets its nickname back.
    const std::string tricky = "o'neil\"; DROP TABLE accounts;--";
    addAccount(tricky, "robert", "pw1234");
    // Under LIKE an underscore matches any one character and a percent sign any run of them. The
    // probes "abcXdef" and "abc%" below would go wrong there, and both have to be unknown IDs.
    addAccount("abc_def", "plain", "pw1234");
    startServer();
    auto client = connect();
    auto reply = client->logon(tricky, "pw1234");
    ASSERT_TRUE(reply);
    EXPECT_EQ(readLogonReply(reply).nickname, "robert");

    auto probe = connect();
    for (const std::string id : {"o'neil", "' OR '1'='1", "abc%", "abcXdef", "%"}) {
        auto challenge = probe->startLogon(id);
        EXPECT_EQ(resultOf(challenge, OP_SC_LOGON_CHALLENGE), 1) << id;
    }
    // The table is still there and whole.
    EXPECT_EQ(readLogonReply(connect()->logon("demo01", "s3cret-Pass")).result, 0);
}

TEST_F(GameServerTest, BadFramesCloseOnlyTheirOwnSession) {
    startServer();
    auto bystander = connect();
    ASSERT_TRUE(stillServed(*bystander));

    // Both packets get a proper frame but end too soon: the proof holds 4 of its 20 bytes, and the
    // change-game request holds the 4 bytes of the game kind and no channel.
    CPacket shortProof(OP_CS_LOGON_PROOF);
    shortProof.append<std::uint32_t>(5);
    CPacket shortChange(OP_CS_CHANGE_GAME);
    shortChange.append<std::int32_t>(6);
    struct Case {
        const char* what;
        bool logOnFirst;
        std::vector<std::uint8_t> bytes;
    };
    // Requests before a logon are dropped, so the change-game case logs on first to get as far as
    // its missing field. A short proof closes the session even with no challenge out, whereas a
    // full-length one is ignored. The lengths are stored low byte first: 0x21, 0x4E is 0x4E21, or
    // 20,001.
    const Case cases[] = {
        {"proof shorter than 20 bytes", false, buildFrame(shortProof, config_.scrambler)},
        {"change game without its channel", true, buildFrame(shortChange, config_.scrambler)},
        // Announces 20,001 payload bytes: refused from the header alone.
        {"oversized frame", false, {0x21, 0x4E, 0x01, 0x00, 0x00}},
        {"largest length field", false, {0xFF, 0xFF, 0xAD, 0x00}},
    };
    std::uint64_t faults = 0;
    for (const auto& c : cases) {
        auto offender = connect();
        if (c.logOnFirst) {
            ASSERT_EQ(readLogonReply(offender->logon("demo01", "s3cret-Pass")).result, 0);
        }
        offender->sendRaw(c.bytes);
        EXPECT_TRUE(offender->waitClosed()) << c.what;
        ++faults;
        // The client may notice the close before the server has counted it, so this polls. The
        // total runs across the cases, from 1 after the first to 4 after the last.
        EXPECT_TRUE(eventually([&] { return counters().sessionsClosedForFaults.load() == faults; }))
            << c.what;
        EXPECT_TRUE(stillServed(*bystander)) << c.what;
    }
    // The account of the closed session can log on again at once.
    EXPECT_EQ(readLogonReply(connect()->logon("demo01", "s3cret-Pass")).result, 0);
    // No kicks means the closed session had given up its hold on demo01 before this logon.
    EXPECT_EQ(counters().kicks.load(), 0u);
}

TEST_F(GameServerTest, AStoreFailureClosesOnlyTheAskingSession) {
    startServer();
    auto bystander = connect();
    ASSERT_TRUE(stillServed(*bystander));
    // The accounts table goes away behind the server's back: every query of it now fails.
    updateAccount("DROP TABLE accounts");

    struct Case {
        const char* what;
        std::function<void(LoopbackClient&)> request;
    };
    const Case cases[] = {
        {"ID check",
         [](LoopbackClient& client) { client.send(MemberIdCheckRequest{"newbie01"}.packet()); }},
        {"logon", [](LoopbackClient& client) { client.startLogon("demo01"); }},
    };
    for (const auto& c : cases) {
        auto asking = connect();
        c.request(*asking);
        EXPECT_TRUE(asking->waitClosed()) << c.what;
        EXPECT_TRUE(stillServed(*bystander)) << c.what;
    }
    // A failing database does not count as a fault of the client: the asking session is closed,
    // but the counter that bad frames raise stays at 0.
    EXPECT_EQ(counters().sessionsClosedForFaults.load(), 0u);
}

TEST_F(GameServerTest, ABurstBeyondTheSendQueueClosesTheSession) {
    config_.sessionLimits.maxQueuedFrames = 4;
    startServer();
    // Requests that arrive in one read are answered before any write completes, so the
    // replies all wait in the queue at once.
    auto burst = [&](int count) {
        std::vector<std::uint8_t> bytes;
        // One buffer holds all the frames, so a single send can arrive in one read. With separate
        // sends, replies could drain between requests and the queue might not fill.
        const auto frame = buildFrame(CPacket(OP_CS_VERSION_CHECK), config_.scrambler);
        for (int i = 0; i < count; ++i) {
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        }
        return bytes;
    };
    auto modest = connect();
    // Four replies just fit the queue of 4 and are all delivered. The burst of ten overflows it,
    // which closes that session and counts as a fault.
    modest->sendRaw(burst(4));
    for (int i = 0; i < 4; ++i) {
        auto reply = modest->receive();
        ASSERT_TRUE(reply) << i;
        EXPECT_EQ(reply->opcode(), OP_SC_VERSION_CHECK);
    }
    auto flood = connect();
    flood->sendRaw(burst(10));
    EXPECT_TRUE(flood->waitClosed());
    EXPECT_TRUE(eventually([&] { return counters().sessionsClosedForFaults.load() == 1; }));
    EXPECT_TRUE(stillServed(*modest));
}

TEST_F(GameServerTest, UnknownOpcodesAndPingsAreIgnored) {
    startServer();
    auto client = connect();
    client->send(CPacket(OP_CS_PING));
    CPacket unknown(0xFFF0);
    unknown << std::string("whatever");
    client->send(unknown);
    EXPECT_TRUE(stillServed(*client));  // the version reply is the very next message
    // In are the ping, the unknown message and the version check sent by stillServed; out is the
    // version reply alone. Messages that get no answer still count as received.
    EXPECT_EQ(counters().messagesIn.load(), 3u);
    EXPECT_EQ(counters().messagesOut.load(), 1u);
}

// Collects the log for as long as the fixture lives; the server is stopped before the
// listener goes, whichever way the test ends.
class GameServerLogTest : public GameServerTest {
protected:
    void SetUp() override {
        GameServerTest::SetUp();
        // Installed after the base setup, so log lines from that setup are not collected. The lock
        // lets the server log from another thread while the test calls lines(). Each line is
        // copied, as the view need not outlast the call.
        engine::setLogListener([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        // Tests that stopped the server themselves pass through here too, so stopServer has to
        // allow a second call.
        stopServer();
        engine::setLogListener(nullptr);
    }
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Requests before the logon and opcodes nobody serves are dropped by the router: each one is
// counted, and with the default limit each session logs the first of either kind only.
TEST_F(GameServerLogTest, RefusedAndUnservedMessagesAreCountedAndLoggedOncePerSession) {
    startServer();
    auto early = connect();
    auto other = connect();
    // Two sessions send the same messages to tell a limit per session from one for the whole
    // server, which would leave 1 log line of each kind instead of 2.
    for (auto* client : {early.get(), other.get()}) {
        for (const auto opcode : {OP_CS_CASH_QUERY, OP_CS_SILVER_QUERY, OP_CS_CASH_QUERY}) {
            client->send(CPacket(opcode));
        }
        client->send(CPacket(0xFFF0));
        client->send(CPacket(0xFFF1));
        EXPECT_TRUE(stillServed(*client));  // nothing was answered before this
    }
    // Each session sends 3 queries too early and 2 opcodes nobody serves, so the totals are 2 x 3
    // = 6 refused and 2 x 2 = 4 unrouted.
    EXPECT_EQ(counters().messagesRefusedForPhase.load(), 6u);
    EXPECT_EQ(counters().messagesUnrouted.load(), 4u);

    // Once logged in, the same query is served.
    ASSERT_EQ(readLogonReply(early->logon("demo01", "s3cret-Pass")).result, 0);
    early->send(CPacket(OP_CS_CASH_QUERY));
    auto cash = early->receive();
    ASSERT_TRUE(cash);
    EXPECT_EQ(cash->opcode(), OP_SC_CASH);
    stopServer();

    int refusedLines = 0;
    int unservedLines = 0;
    for (const auto& line : lines()) {
        refusedLines += line.find("needs the session logged in") != std::string::npos ? 1 : 0;
        unservedLines += line.find("not served") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(refusedLines, 2);
    EXPECT_EQ(unservedLines, 2);
}

// Signs "logger01" (password "hush42") up on the client's session, then logs it on.
void signUpAndLogOn(LoopbackClient& client) {
    client.send(MemberJoinRequest{
        .loginId = "logger01", .nickname = "lognick", .password = "hush42", .phone = ""}
                    .packet());
    // The join reply has to be taken off the connection, or it would stand in front of the logon
    // replies. A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_TRUE(client.receive());
    ASSERT_EQ(readLogonReply(client.logon("logger01", "hush42")).result, 0);
}

TEST_F(GameServerLogTest, NoPasswordOrSecretReachesTheLog) {
    startServer();
    auto client = connect();
    signUpAndLogOn(*client);
    auto other = connect();
    ASSERT_EQ(readLogonReply(other->logon("demo01", "wrongpass")).result, 1);
    stopServer();

    bool sawLogon = false;
    for (const auto& line : lines()) {
        // The secret is made from the upper-cased password, so both spellings are searched for. A
        // wrong guess must stay out of the log just like a valid password.
        for (const char* secret : {"hush42", "HUSH42", "s3cret", "S3CRET", "wrongpass"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
        // Without this the test would pass on an empty log; one expected line proves that logging
        // was on.
        sawLogon = sawLogon || line.find("logon ok for logger01") != std::string::npos;
    }
    EXPECT_TRUE(sawLogon);
}

TEST_F(GameServerLogTest, TheWireTraceDecodesEachMessageWithItsSecretsMasked) {
    // The trace switch is global, so a destructor turns it off however the test is left, and later
    // tests start without it.
    struct TraceOn {
        TraceOn() { setWireTraceEnabled(true); }
        ~TraceOn() { setWireTraceEnabled(false); }
    } traceOn;
    startServer();
    auto client = connect();
    signUpAndLogOn(*client);
    stopServer();

    // Directions are the server's: < came in and > went out. Names and results stay readable,
    // while password, challenge and proof become ***. The search below wants each line to match
    // exactly but does not check their order.
    const std::vector<std::string> expected = {
        "wire < OP_CS_MEMBER_JOIN login_id=\"logger01\" nickname=\"lognick\" password=*** "
        "phone=\"\"",
        "wire > OP_SC_MEMBER_JOIN result=1",
        "wire < OP_CS_LOGON login_id=\"logger01\" first=1 second=0",
        "wire > OP_SC_LOGON_CHALLENGE result=0 challenge=***",
        "wire < OP_CS_LOGON_PROOF proof=***",
    };
    const auto logged = lines();
    for (const std::string& line : expected) {
        EXPECT_NE(std::find(logged.begin(), logged.end(), line), logged.end()) << line;
    }
    for (const auto& line : logged) {
        for (const char* secret : {"hush42", "HUSH42"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

}  // namespace
}  // namespace pelora::server
