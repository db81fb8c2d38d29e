// Bot-only Big Two tables run for thousands of hands with a seeded shuffle: every hand ends,
// no bot play is refused, and the money is conserved to the chip, both in a book that refuses
// an overdraft as the ledger does and through the real ledger of a real store.

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "engine/base/testing/log_capture.h"
#include "server/core/random_source.h"
#include "server/games/bigtwo/bigtwo_game.h"
#include "server/games/bigtwo/testing/bigtwo_table_driver.h"
#include "server/logon_proof.h"
#include "server/store/account_store.h"
#include "server/testing/server_fixture.h"

namespace pelora::server::bigtwo {
namespace {

using std::chrono::milliseconds;
using testing::TableDriver;

std::int64_t total(const std::map<std::uint32_t, std::int64_t>& balances) {
    return std::accumulate(balances.begin(), balances.end(), std::int64_t{0},
                           [](std::int64_t sum, const auto& entry) { return sum + entry.second; });
}

struct SimulationCase {
    int seats;
    std::uint64_t seed;
    int hands;
};

TEST(BigTwoSimulation, BotTablesPlayThousandsOfHandsAndConserveMoney) {
    engine::testing::LogCapture log;
    for (const SimulationCase& c :
         {SimulationCase{4, 11, 2000}, SimulationCase{3, 12, 500}, SimulationCase{2, 13, 500}}) {
        SeededRandomSource rng(c.seed);
        BigTwoSettings settings;
        settings.seatCount = c.seats;
        settings.stakePerCard = 10;
        TableDriver table(settings, rng);
        table.keepMessages(false);
        for (int s = 0; s < c.seats; ++s) {
            table.addBot(s, milliseconds(0));
            table.sit(s, 1'000'000);
        }
        const std::int64_t before = total(table.balances());
        while (table.game().handsPlayed() < c.hands) {
            const int handsBefore = table.game().handsPlayed();
            // A hand of 52 cards takes a few hundred events at most.
            table.run(2000);
            ASSERT_GT(table.game().handsPlayed(), handsBefore) << "a hand did not end";
            for (int s = 0; s < c.seats; ++s) {
                ASSERT_TRUE(table.game().isSeated(s));
                ASSERT_EQ(table.game().moneyOf(s), table.balance(100 + s));
            }
        }
        EXPECT_FALSE(table.overdrawn());
        EXPECT_EQ(total(table.balances()), before) << c.seats << " seats";
        for (const auto& [user, money] : table.balances()) {
            EXPECT_GE(money, 0) << user;
        }
        EXPECT_GE(table.transfers().size(), static_cast<std::size_t>(c.hands));
    }
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("refused"), std::string::npos) << line;
    }
}

// The same tables, their transfers handed to the ledger one hand at a time.
TEST(BigTwoSimulation, TheLedgerAgreesWithTheTableAfterEveryHand) {
    engine::testing::LogCapture log;
    server::testing::TempDir dir;
    ManualClock wall(std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000)));
    auto store = AccountStore::open(dir.path() / "accounts.db", wall);
    SeededRandomSource rng(21);
    BigTwoSettings settings;
    settings.stakePerCard = 50;
    TableDriver table(settings, rng);
    table.keepMessages(false);
    std::vector<std::uint32_t> users;
    for (int s = 0; s < 4; ++s) {
        NewAccount account;
        account.loginId = "bot" + std::to_string(s);
        account.nickname = account.loginId;
        account.logonSecret = makeLogonSecret(account.loginId, "pw");
        account.money = 20'000;
        ASSERT_EQ(store->createAccount(account), CreateAccountResult::kCreated);
        users.push_back(store->findByLoginId(account.loginId)->userId);
    }
    // The driver seats users 100..103; the ledger knows them by their own ids.
    auto ledgerAccount = [&](const LedgerAccount& a) {
        return LedgerAccount::player(users[a.id - 100], a.kind);
    };
    for (int s = 0; s < 4; ++s) {
        table.addBot(s, milliseconds(0));
        table.sit(s, 20'000);
    }
    std::size_t handed = 0;
    while (table.game().handsPlayed() < 20) {
        table.run(2000);
        for (; handed < table.transfers().size(); ++handed) {
            Transfer t = table.transfers()[handed];
            t.from = ledgerAccount(t.from);
            t.to = ledgerAccount(t.to);
            ASSERT_TRUE(store->ledger().transfer(t).done());
        }
        for (int s = 0; s < 4; ++s) {
            if (!table.game().isSeated(s)) {
                continue;
            }
            ASSERT_EQ(store->ledger().balance(LedgerAccount::player(users[s], BalanceKind::Money)),
                      table.game().moneyOf(s));
        }
        if (table.game().phase() == BigTwoGame::Phase::Waiting && !table.timer()) {
            break;  // fewer than two can pay the stake
        }
    }
    std::int64_t players = 0;
    for (std::uint32_t user : users) {
        players += *store->ledger().balance(LedgerAccount::player(user, BalanceKind::Money));
    }
    EXPECT_EQ(players, 80'000);
    EXPECT_EQ(*store->ledger().balance(LedgerAccount::house(BalanceKind::Money)), -80'000);
}

}  // namespace
}  // namespace pelora::server::bigtwo
