// Tournaments played by bots on the real services (the lobby, the ledger in a SQLite file, the
// Hold'em engine) on the test's own io_context, with short pauses so a whole tournament takes
// moments: every chip of every buy-in comes out again as a prize, a fee or a refund.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <functional>
#include <map>
#include <numeric>
#include <string>

#include "server/economy/jackpot_pools.h"
#include "server/lobby/lobby_service.h"
#include "server/room/dealer_desk.h"
#include "server/testing/server_fixture.h"
#include "server/tournament/tournament_rules.h"
#include "server/tournament/tournament_service.h"

namespace pelora::server {
namespace {

using namespace std::chrono_literals;

// Every pause the engine or a bot would take is zero, so hands follow one another at once. The
// turn time, the blind level and the sit-and-go wait stay a few milliseconds long, because the
// tests need a turn to run out and the blinds to rise.
TournamentSettings fastSettings() {
    TournamentSettings settings;
    settings.holdem.turnTime = 20ms;
    settings.holdem.dealPause = 0ms;
    settings.holdem.boardPause = 0ms;
    settings.holdem.showdownPause = 0ms;
    settings.holdem.resultPause = 0ms;
    settings.holdem.nextHandPause = 0ms;
    settings.blindLevel = 15ms;
    settings.botThinkTime = 0ms;
    settings.botEquitySamples = 8;
    settings.sitAndGoBotWait = 10ms;
    // No bots unless a test asks for them; it must set the number before start().
    settings.botsPerTournament = 0;
    return settings;
}

class TournamentTest : public ::testing::Test {
protected:
    // Builds the services from settings_ as it stands now, so a test changes settings_ first and
    // calls this afterwards. The store comes first because the jackpots, the lobby and the
    // tournaments are all built on it, and the two sides are connected only once both exist.
    void start(std::uint64_t seed) {
        config_.tournaments = settings_;
        config_.lobby.demoTablesPerLobby = 0;
        store_ = AccountStore::open(dir_.path() / "accounts.db");
        // The seed fixes the random numbers but not the timing, which still follows the system
        // clock. Tests therefore check totals and places, not who wins.
        random_.emplace(seed);
        jackpots_ = std::make_unique<JackpotPools>(*store_);
        lobby_ =
            std::make_unique<LobbyService>(config_, *store_, counters_, systemClock(), *jackpots_);
        service_ = std::make_unique<TournamentService>(
            config_.tournaments, config_.edition, *store_, counters_, systemClock(), *random_, io_);
        desk_.add(*service_);
        lobby_->connect(desk_);
        service_->connect(*lobby_);
    }

    // Stops the service while the lobby, the store and the io_context are still alive. The test
    // for null covers a test that ended before start() built it.
    void TearDown() override {
        if (service_) {
            service_->stop();
        }
    }

    // Runs the services until `done` holds (bounded by wall time).
    bool runUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            // Runs at most one handler and waits at most 50 ms for it, so `done` is asked again
            // after each handler and sees short-lived states such as a break or an extra table.
            io_.run_one_for(50ms);
        }
        // Asked once more, so a condition met by the last handler before the deadline still
        // counts.
        return done();
    }

    // The ledger's rows, summed by reason.
    std::map<std::string, std::int64_t> sumsByReason() {
        // Read over a second, read-only connection, so the sums show what was committed to the
        // file. A reason without rows has no entry: at() throws for it and count() gives 0.
        std::map<std::string, std::int64_t> sums;
        sqlite3* db = nullptr;
        const std::string path = (dir_.path() / "accounts.db").string();
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT reason, SUM(amount) FROM ledger GROUP BY reason", -1,
                           &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The text belongs to the statement and is gone after the next step; the map's string
            // key keeps a copy.
            sums[reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))] =
                sqlite3_column_int64(statement, 1);
        }
        // The statement goes before the connection, since sqlite3_close refuses to close one that
        // still has statements.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return sums;
    }

    std::uint32_t addPlayer(const std::string& id, std::int64_t money) {
        NewAccount account;
        account.loginId = id;
        account.nickname = id;
        account.logonSecret = id + ":SECRET";
        account.money = money;
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one.
        EXPECT_EQ(store_->createAccount(account), CreateAccountResult::kCreated);
        return store_->findByLoginId(id)->userId;
    }

    std::int64_t moneyOf(std::uint32_t userId) { return store_->findByUserId(userId)->money; }
    std::int64_t house() {
        // A house account without a balance reads as 0, so before and after can be compared even
        // if nothing was posted to it yet.
        return store_->ledger().balance(LedgerAccount::house(BalanceKind::Money)).value_or(0);
    }

    // Members are destroyed from the last to the first: the service goes before the lobby, the
    // io_context and the store it was built on, and the directory goes last, after the store in
    // it.
    testing::TempDir dir_;
    TournamentSettings settings_ = fastSettings();
    ServerConfig config_;
    ServerCounters counters_;
    std::optional<SeededRandomSource> random_;
    boost::asio::io_context io_;
    std::unique_ptr<AccountStore> store_;
    std::unique_ptr<JackpotPools> jackpots_;
    std::unique_ptr<LobbyService> lobby_;
    DealerDesk desk_;
    std::unique_ptr<TournamentService> service_;
};

// Pools such as 7 or 1,000,003 do not divide evenly, so the sum check catches a chip lost or made
// by rounding.
TEST(TournamentRulesTest, PayoutsSumToThePoolAndPayTheWinnerMost) {
    const struct {
        std::int64_t pool;
        int entrants;
        std::size_t paid;
    } kCases[] = {{150'000, 3, 1},    {450'001, 9, 3}, {1'000'003, 5, 2},
                  {2'000'000, 20, 5}, {7, 9, 3},       {100, 1, 1}};
    for (const auto& c : kCases) {
        const std::vector<std::int64_t> prizes = tournament::payouts(c.pool, c.entrants);
        ASSERT_EQ(prizes.size(), c.paid) << c.entrants;
        EXPECT_EQ(std::accumulate(prizes.begin(), prizes.end(), std::int64_t{0}), c.pool);
        // Walked backwards the prizes must not fall, so from the first place down they never rise;
        // equal prizes pass.
        EXPECT_TRUE(std::is_sorted(prizes.rbegin(), prizes.rend()));
    }
    EXPECT_TRUE(tournament::payouts(0, 9).empty());
    EXPECT_TRUE(tournament::payouts(100, 0).empty());
}

TEST(TournamentRulesTest, BlindsRiseAndNeverOverflow) {
    const std::int64_t first = tournament::firstSmallBlindOfLevel(0);
    EXPECT_EQ(first, 25'000);  // a hundredth of the 2,500,000 starting chips
    std::int64_t before = 0;
    // Doubling 25,000 at every level would leave the 64-bit range at level 49, so 200 levels go
    // far past it. A blind that wrapped round would fail one of the two checks, while one that
    // stops rising passes.
    for (int level = 0; level < 200; ++level) {
        const std::int64_t blind = tournament::smallBlindAt(first, level);
        EXPECT_GE(blind, before);
        EXPECT_GT(blind, 0);
        before = blind;
    }
    // A level below zero counts as the first.
    EXPECT_EQ(tournament::smallBlindAt(first, -3), first);
    // The fee is a percentage: 200,000 * 10 / 100 = 20,000.
    EXPECT_EQ(tournament::feeOf(200'000, 10), 20'000);
    EXPECT_EQ(tournament::buyInOfLevel(4), 0);
}

TEST(TournamentRulesTest, NoticesNameTheBlindsAndTheBreak) {
    EXPECT_EQ(tournament::blindsUpNotice(50'000), "Blinds up: 50,000 / 100,000");
    EXPECT_EQ(tournament::breakNotice(std::chrono::minutes(5)), "Break: play resumes in 5 min");
    // 90 s is no whole number of minutes, so it is told in seconds; the 300 ms below are rounded
    // up to 1 s and not down to 0.
    EXPECT_EQ(tournament::breakNotice(std::chrono::seconds(90)), "Break: play resumes in 90 s");
    EXPECT_EQ(tournament::breakNotice(std::chrono::milliseconds(300)),
              "Break: play resumes in 1 s");
}

TEST_F(TournamentTest, ABotSitAndGoPaysOutEveryBuyIn) {
    start(7);
    // Taken after start(), so whatever the services post while starting does not count.
    const std::int64_t houseBefore = house();
    service_->sitAndGo().startWithBots(1);
    ASSERT_TRUE(runUntil([&] { return service_->sitAndGo().finished() == 1; }));
    // The winner's seat and the empty room go after the last hand.
    runUntil([&] { return lobby_->rooms().size() == 4; });
    EXPECT_EQ(lobby_->rooms().size(), 4u) << "the four open tables, the played one gone";

    const auto sums = sumsByReason();
    EXPECT_EQ(sums.at("tournament buy-in"), 9 * 200'000);
    EXPECT_EQ(sums.at("tournament prize"), 9 * 200'000);
    EXPECT_EQ(sums.count("tournament fee"), 0u) << "bots pay no fee";
    EXPECT_EQ(house(), houseBefore) << "the house paid the bots' buy-ins and got their prizes";
}

TEST_F(TournamentTest, AScheduledTournamentBalancesItsTablesAndPaysByPlace) {
    settings_.botsPerTournament = 20;
    start(11);
    const std::int64_t houseBefore = house();
    const std::int32_t id = service_->multiTable().announce(5ms);
    // Tables close as players drop out, so the highest number is gathered inside the condition,
    // after each handler; the count at the end would not show it.
    int mostTables = 0;
    ASSERT_TRUE(runUntil([&] {
        mostTables = std::max(mostTables, service_->multiTable().tablesOf(id));
        return service_->multiTable().stateOfTournament(id) == kTournamentFinished;
    }));
    EXPECT_EQ(mostTables, 3) << "20 players at tables of up to nine";
    std::vector<int> places = service_->multiTable().placesOf(id);
    // Sorted and compared with 1 to 20, the list shows a place given twice as well as one left
    // out.
    std::sort(places.begin(), places.end());
    std::vector<int> expected(20);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(places, expected) << "every place from 1 to 20 once";
    EXPECT_EQ(service_->multiTable().poolBalanceOf(id), 0);
    const auto sums = sumsByReason();
    EXPECT_EQ(sums.at("tournament buy-in"), 20 * 50'000);
    EXPECT_EQ(sums.at("tournament prize"), 20 * 50'000);
    EXPECT_EQ(house(), houseBefore);
}

TEST_F(TournamentTest, ABreakHoldsEveryTableAndStopsTheBlindClock) {
    settings_.botsPerTournament = 20;  // three tables
    settings_.breakEvery = 40ms;
    settings_.breakSeconds = 300ms;
    // Without the pause the break would outlast two levels.
    settings_.blindLevel = 120ms;
    start(5);
    const std::uint32_t ann = addPlayer("ann", 1'000'000);
    auto& desk = service_->multiTable();
    const std::int32_t id = desk.announce(5ms);
    // Ann is in no lobby: she plays as away, her turns time out.
    ASSERT_TRUE(desk.act(ann, 0, "ann", id).registered);

    ASSERT_TRUE(runUntil([&] { return desk.onBreak(id); }));
    const auto began = std::chrono::steady_clock::now();
    // Hands and level are noted at the first sight of the break; both must stay put until it ends.
    const std::int64_t handsAtBreak = desk.handsDealtIn(id);
    const int levelAtBreak = desk.blindLevelOf(id);
    EXPECT_GT(handsAtBreak, 0);
    // One break is enough for this test.
    config_.tournaments.breakEvery = 0ms;
    while (desk.onBreak(id)) {
        io_.run_one_for(10ms);
        ASSERT_EQ(desk.handsDealtIn(id), handsAtBreak) << "a table dealt during the break";
        ASSERT_EQ(desk.blindLevelOf(id), levelAtBreak) << "the blinds rose during the break";
    }
    // 10 ms less than the break, because `began` is read a little after the break really started.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 290ms);

    // Play resumes at the tables, the blinds rise again, and the tournament plays out.
    ASSERT_TRUE(runUntil([&] { return desk.handsDealtIn(id) > handsAtBreak; }));
    ASSERT_TRUE(runUntil([&] { return desk.blindLevelOf(id) > levelAtBreak; }));
    ASSERT_TRUE(runUntil([&] { return desk.stateOfTournament(id) == kTournamentFinished; }));
    std::vector<int> places = desk.placesOf(id);
    std::sort(places.begin(), places.end());
    // Twenty bots and Ann make 21 places.
    std::vector<int> expected(21);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(places, expected);
    const auto sums = sumsByReason();
    EXPECT_EQ(sums.at("tournament buy-in"), 21 * 50'000);
    EXPECT_EQ(sums.at("tournament prize"), 21 * 50'000);
    // Only Ann pays a fee, a tenth of her 50,000 buy-in.
    EXPECT_EQ(sums.at("tournament fee"), 5'000);
}

TEST_F(TournamentTest, PlayersRegisterWithdrawAndAreRefundedWhenTooFewCome) {
    settings_.fewestPlayers = 3;
    start(3);
    const std::uint32_t ann = addPlayer("ann", 1'000'000);
    const std::uint32_t bob = addPlayer("bob", 1'000'000);
    // Handlers run only inside runUntil, so the start timer cannot fire between the registrations
    // below.
    const std::int32_t id = service_->multiTable().announce(20ms);
    auto& desk = service_->multiTable();

    EXPECT_TRUE(desk.act(ann, 0, "ann", id).registered);
    EXPECT_EQ(moneyOf(ann), 1'000'000 - 55'000) << "buy-in and fee";
    EXPECT_TRUE(desk.stateOf(ann).registered);
    EXPECT_FALSE(desk.act(ann, 0, "ann", id).registered) << "the same button withdraws";
    EXPECT_EQ(moneyOf(ann), 1'000'000);
    EXPECT_FALSE(desk.act(ann, 0, "ann", id + 40).registered) << "no such tournament";

    EXPECT_TRUE(desk.act(ann, 0, "ann", id).registered);
    EXPECT_TRUE(desk.act(bob, 0, "bob", id).registered);
    ASSERT_TRUE(runUntil([&] { return desk.stateOfTournament(id) == kTournamentCancelled; }));
    EXPECT_EQ(moneyOf(ann), 1'000'000);
    EXPECT_EQ(moneyOf(bob), 1'000'000);
    EXPECT_EQ(desk.poolBalanceOf(id), 0);
    EXPECT_FALSE(desk.act(ann, 0, "ann", id).registered) << "a cancelled tournament takes none";
    const auto sums = sumsByReason();
    // Ann registers twice and Bob once, so three buy-ins and three fees are matched by one
    // withdrawal and two refunds on cancelling.
    EXPECT_EQ(sums.at("tournament buy-in"), sums.at("tournament refund"));
    EXPECT_EQ(sums.at("tournament fee"), sums.at("tournament fee refund"));
}

}  // namespace
}  // namespace pelora::server
