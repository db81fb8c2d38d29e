/*
 * Runs the free refill and the jackpot drip against a started server, with players who talk to it
 * in packets, and compares the answers with the ledger in the database. The refill tests set a
 * manual clock and small settings before startServer, then place a balance and ask for a refill on
 * either side of a limit. The conservation test lets refills and drips run together, stops the
 * server and adds up the accounts by currency.
 */
#include "server/economy/economy_service.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

#include "net/messages/account_messages.h"
#include "net/messages/game_kinds.h"
#include "server/testing/lobby_fixture.h"

namespace pelora::server {
namespace {

using std::chrono::hours;
using std::chrono::system_clock;
using testing::TestPlayer;

// Noon of a UTC day, so "tomorrow" is twelve hours on.
const system_clock::time_point kNoon{hours(24 * 20'000 + 12)};

class RefillTest : public testing::LobbyFixture {
protected:
    // Leaves the server unstarted, so a test can still change settings or account rows before its
    // own startServer call.
    void SetUp() override {
        LobbyFixture::SetUp();
        useManualClock(kNoon);
        config_.economy.refillsPerDay = 2;
        config_.economy.refillAmount = 50'000;
        config_.economy.premiumRefillAmount = 500'000;
        addAccount("alice1", "alice1-nick", kPassword);
        aliceId_ = userIdOf("alice1");
    }

    // The refill's answer: the new silver and the day's count, or the silver as it stands.
    struct Answer {
        // The defaults describe a refusal: it carries only the silver, so both counts stay at -1.
        bool granted = false;
        std::int64_t silver = -1;
        std::int32_t granted_per_day = -1;
        std::int32_t used = -1;
    };
    // Takes the very next packet as the answer, so any other packet arriving first fails the
    // opcode check. ADD_FAILURE stands in for ASSERT here because gtest's fatal assertions only
    // compile in functions returning void.
    Answer refill(const TestPlayer& player) {
        player.send(RefillRequest{}.packet());
        auto packet = player.client->receive();
        Answer answer;
        if (!packet) {
            ADD_FAILURE() << "no answer to the refill";
            return answer;
        }
        if (packet->opcode() == OP_SC_ROOM_USER_MONEY) {
            const auto money = RoomUserMoney::read(*packet);
            EXPECT_TRUE(money);
            EXPECT_EQ(money->userId, player.userId);
            // unused1 and unused2 carry the refills a day and the refills used, the order in which
            // onRefill fills the message.
            return {true, money->money, money->unused1, money->unused2};
        }
        EXPECT_EQ(packet->opcode(), OP_SC_SILVER);
        const auto silver = SilverReply::read(*packet);
        EXPECT_TRUE(silver);
        answer.silver = silver ? silver->amount : -1;
        return answer;
    }

    // Opens the database a second time rather than asking the server, so the stored balance is
    // checked apart from the packet. A missing balance gives -1, which cannot pass for an empty
    // one.
    std::int64_t silverOf(std::uint32_t userId) {
        return AccountStore::open(config_.databasePath)
            ->ledger()
            .balance(LedgerAccount::player(userId, BalanceKind::Silver))
            .value_or(-1);
    }

    std::uint32_t aliceId_ = 0;
};

// The rows share one day and one account, so their order matters: the last is refused only because
// the two before it were granted. A refill tops up to the amount instead of adding it: 2,000
// becomes 50,000, not 52,000.
TEST_F(RefillTest, ARefillTopsUpOnlyAtOrUnderTheLimit) {
    startServer();
    const auto alice = logOn("alice1");
    struct Case {
        const char* what;
        std::int64_t silver;
        bool granted;
        std::int64_t after;
    };
    // The limit is 2,000; the refill amount 50,000. Each grant uses one of the day's two.
    const Case cases[] = {
        {"one over the limit", 2'001, false, 2'001},
        {"far over the limit", 1'000'000, false, 1'000'000},
        {"at the limit", 2'000, true, 50'000},
        {"at nothing", 0, true, 50'000},
        {"the day's refills used up", 0, false, 0},
    };
    int used = 0;
    for (const auto& c : cases) {
        // Needed before each try, since a grant leaves 50,000, which is itself over the limit.
        setBalance(aliceId_, BalanceKind::Silver, c.silver);
        const Answer answer = refill(alice);
        EXPECT_EQ(answer.granted, c.granted) << c.what;
        EXPECT_EQ(answer.silver, c.after) << c.what;
        EXPECT_EQ(silverOf(aliceId_), c.after) << c.what;
        if (c.granted) {
            EXPECT_EQ(answer.granted_per_day, 2) << c.what;
            // Counts grants only, so the refused rows at the start must not have used up a refill:
            // the first grant reports 1, the second 2.
            EXPECT_EQ(answer.used, ++used) << c.what;
        }
    }
    // The count is the ledger's, per UTC day: tomorrow there are two again, and a restart
    // forgets nothing.
    stopServer();
    startServer();
    const auto again = logOn("alice1");
    // The silver is still 0 from the last row, well under the limit, so only the stored count can
    // refuse this.
    EXPECT_FALSE(refill(again).granted) << "a restart gave the day's refills back";
    // Noon plus twelve hours is exactly midnight, the first instant of the next UTC day.
    manualClock_->advance(hours(12));
    const Answer tomorrow = refill(again);
    EXPECT_TRUE(tomorrow.granted);
    EXPECT_EQ(tomorrow.used, 1);
}

TEST_F(RefillTest, APremiumMemberHasTheHigherLimitAndAmount) {
    // The membership ends at 13:00 on the manual clock, one hour after the test begins.
    const auto untilSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(kNoon.time_since_epoch()).count() + 3600;
    // There is no WHERE clause, so every account in the database becomes premium.
    runSql(
        ("UPDATE accounts SET premium_level = 1, premium_until = " + std::to_string(untilSeconds))
            .c_str());
    startServer();
    const auto alice = logOn("alice1");
    setBalance(aliceId_, BalanceKind::Silver, 200'001);
    EXPECT_FALSE(refill(alice).granted);
    setBalance(aliceId_, BalanceKind::Silver, 200'000);
    const Answer answer = refill(alice);
    EXPECT_TRUE(answer.granted);
    EXPECT_EQ(answer.silver, 500'000);

    // When the membership has run out, the ordinary limit holds again.
    manualClock_->advance(hours(2));
    // It is now 14:00, an hour past the end. 3,000 lies between the ordinary limit of 2,000 and
    // the premium 200,000, and one of the day's two refills is left, so the refusal shows which
    // limit was used.
    setBalance(aliceId_, BalanceKind::Silver, 3'000);
    EXPECT_FALSE(refill(alice).granted);
}

// Refills, a jackpot drip and the starting balances: every currency still adds up to zero,
// and every balance is what its ledger rows say.
class MoneyConservationTest : public testing::LobbyFixture {};

TEST_F(MoneyConservationTest, RefillsAndJackpotDripsCreateAndLoseNothing) {
    // A short interval lets several drips land within the test's running time.
    config_.economy.jackpotDripInterval = std::chrono::milliseconds(5);
    config_.economy.jackpotDripAmount = 777;
    config_.economy.refillsPerDay = 3;
    for (const char* id : {"alice1", "bobby1"}) {
        addAccount(id, std::string(id) + "-nick", kPassword);
    }
    startServer();
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    enterLobby(bobby, kGameHoldem, kChannelSilver);
    for (int i = 0; i < 3; ++i) {
        // Gives 0, 1,000 and 2,000 in turn, each at or under the limit, so all three of the day's
        // refills are granted.
        setBalance(alice.userId, BalanceKind::Silver, 1'000 * i);
        alice.send(RefillRequest{}.packet());
        const auto granted = alice.next<RoomUserMoney>();
        ASSERT_TRUE(granted);
        EXPECT_EQ(granted->money, config_.economy.refillAmount);
    }
    // A player in the lobby sees the Hold'em pool grow with the drips.
    std::int64_t seen = 0;
    // Waits until the pool shows at least three drips, 3 * 777 = 2,331; packets of other kinds are
    // passed over.
    while (seen < 3 * 777) {
        auto packet = bobby.client->receive();
        ASSERT_TRUE(packet) << "the jackpot table stopped coming";
        if (packet->opcode() != OP_SC_JACKPOT_TABLE) {
            continue;
        }
        const auto table = JackpotTable::read(*packet);
        ASSERT_TRUE(table);
        ASSERT_EQ(table->values.size(), 4u);
        EXPECT_EQ(table->values[0].index, kGameHoldem);
        // Equal values are allowed, as the same table may arrive twice between drips.
        EXPECT_GE(table->values[0].value, seen) << "a pool shrank";
        seen = table->values[0].value;
    }
    // Stopping first keeps a drip from moving money between the balance reads below.
    stopServer();

    auto store = AccountStore::open(config_.databasePath);
    Ledger& ledger = store->ledger();
    // The sums reach zero only if the list holds every account that money moved through. Mail
    // accounts are left out because no present is sent here.
    std::vector<LedgerAccount> accounts = {LedgerAccount::house(BalanceKind::Money),
                                           LedgerAccount::house(BalanceKind::Silver),
                                           LedgerAccount::house(BalanceKind::Cash)};
    for (const std::int32_t kind : {kGameHoldem, kGameBigTwo, kGameBaccarat, kGameBlackjack}) {
        accounts.push_back(LedgerAccount::jackpot(kind));
    }
    for (const std::uint32_t user : {alice.userId, bobby.userId}) {
        for (const auto kind :
             {BalanceKind::Money, BalanceKind::Silver, BalanceKind::Cash, BalanceKind::Safe}) {
            accounts.push_back(LedgerAccount::player(user, kind));
        }
    }
    std::map<Currency, std::int64_t> sums;
    for (const auto& account : accounts) {
        const auto balance = ledger.balance(account);
        ASSERT_TRUE(balance);
        EXPECT_EQ(*balance, ledger.sumOfEntries(account))
            << "holder " << static_cast<int>(account.holder) << " id " << account.id;
        sums[currencyOf(account.kind)] += *balance;
    }
    for (const auto& [currency, sum] : sums) {
        EXPECT_EQ(sum, 0) << "currency " << static_cast<int>(currency);
    }
    // The loop above watched only the Hold'em pool; the same drips pay Big Two, so it has the same
    // floor.
    EXPECT_GE(*ledger.balance(LedgerAccount::jackpot(kGameBigTwo)), 3 * 777);
}

}  // namespace
}  // namespace pelora::server
