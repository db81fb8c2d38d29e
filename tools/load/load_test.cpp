#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/testing/server_fixture.h"
#include "tools/load/holdem_play.h"
#include "tools/load/latency_histogram.h"
#include "tools/load/load_accounts.h"
#include "tools/load/load_options.h"
#include "tools/load/load_run.h"

namespace pelora::load {
namespace {

TEST(LoadOptions, TheLoadStaysOnLoopbackAndWithinBounds) {
    const auto ok =
        parseLoadCommandLine({"--port", "4000", "--password-file", "pw", "--clients", "20000",
                              "--threads", "8", "--logon-only", "--ramp", "0.5", "--bigtwo", "30"});
    const auto* options = std::get_if<LoadOptions>(&ok);
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->clients, 20000);
    EXPECT_EQ(options->threads, 8);
    EXPECT_DOUBLE_EQ(options->rampSeconds, 0.5);
    EXPECT_TRUE(options->logonOnly);
    EXPECT_EQ(options->bigTwoPercent, 30);

    const std::vector<std::vector<std::string>> refused = {
        {"--password-file", "pw"},
        {"--port", "4000"},
        {"--port", "4000", "--password-file", "pw", "--host", "10.0.0.1"},
        {"--port", "4000", "--password-file", "pw", "--clients", "20001"},
        {"--port", "4000", "--password-file", "pw", "--clients", "0"},
        {"--port", "4000", "--password-file", "pw", "--threads", "65"},
        {"--port", "4000", "--password-file", "pw", "--duration", "3601"},
        {"--port", "4000", "--password-file", "pw", "--ramp", "nan"},
        {"--port", "4000", "--password-file", "pw", "--password", "x"},
        {"--port", "4000", "--password-file", "pw", "--id-prefix", ""},
        {"--port", "4000", "--password-file"},
    };
    for (const auto& args : refused) {
        EXPECT_TRUE(std::holds_alternative<LoadUsageError>(parseLoadCommandLine(args)))
            << args.back();
    }
}

TEST(LatencyHistogram, PercentilesComeFromTheCounts) {
    LatencyHistogram histogram;
    EXPECT_EQ(histogram.percentile(0.99), 0);
    for (int micros = 1; micros <= 1000; ++micros) {
        histogram.add(micros);
    }
    EXPECT_EQ(histogram.percentile(0.50), 500);
    EXPECT_EQ(histogram.percentile(0.99), 990);
    EXPECT_EQ(histogram.percentile(1.0), 1000);

    LatencyHistogram slow;
    slow.add(5'000'400);  // beyond the exact range: to the millisecond
    slow.add(-3);         // a clock step back counts as no time
    histogram.merge(slow);
    EXPECT_EQ(histogram.count(), 1002u);
    EXPECT_EQ(histogram.percentile(1.0), 5'000'000);
    EXPECT_EQ(histogram.percentile(0.0), 0);
    EXPECT_EQ(histogram.max(), 5'000'400);

    // A tail beyond a minute is its largest sample, not a cap.
    LatencyHistogram stalled;
    stalled.add(250'000);
    stalled.add(90'000'000);
    EXPECT_EQ(stalled.percentile(0.5), 250'000);
    EXPECT_EQ(stalled.percentile(1.0), 90'000'000);
}

TEST(HoldemPlay, ChecksWhenNothingIsOwedAndCallsWhatIs) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::int64_t>> bets;  // seat, round bet
        std::int64_t myMoney;
        HoldemChoice expected;
    };
    const Case cases[] = {
        {"nobody has bet", {}, 1000, {kHoldemCheck, 0}},
        {"the big blind is owed", {{1, 5}, {2, 10}}, 1000, {kHoldemCall, 10}},
        {"the small blind owes the rest", {{0, 5}, {2, 10}}, 1000, {kHoldemCall, 5}},
        {"the big blind when called", {{0, 10}, {1, 10}}, 1000, {kHoldemCheck, 0}},
        {"a short stack goes all in", {{2, 500}}, 200, {kHoldemAllIn, 200}},
    };
    for (const Case& c : cases) {
        HoldemPlay play;
        play.clearBets();
        play.setMoney(0, c.myMoney);
        for (const auto& [seat, bet] : c.bets) {
            play.betMade(seat, bet, seat == 0 ? c.myMoney : 1000);
        }
        const HoldemChoice choice = play.choose(0);
        EXPECT_EQ(choice.action, c.expected.action) << c.what;
        EXPECT_EQ(choice.amount, c.expected.amount) << c.what;
    }
    HoldemPlay play;
    play.betMade(42, 10, 10);  // a seat off the table is ignored
    EXPECT_EQ(play.choose(-1).action, kHoldemCheck);
}

// One number from the server's database file, read as another process would.
std::int64_t queryNumber(const std::filesystem::path& database, const char* sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &query, nullptr), SQLITE_OK) << sql;
    std::int64_t value = -1;
    if (sqlite3_step(query) == SQLITE_ROW) {
        value = sqlite3_column_int64(query, 0);
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return value;
}

// After a run every chip is somewhere: each currency's balances (players, safes, the house,
// the pools and table pots) add up to zero, and each player balance is what its ledger rows
// add up to.
void expectMoneyConserved(const std::filesystem::path& database) {
    constexpr const char* kCurrencySums = R"sql(
        WITH balance(currency, amount) AS (
            SELECT 0, money + safe_balance FROM accounts UNION ALL
            SELECT 1, silver FROM accounts UNION ALL
            SELECT 2, cash FROM accounts UNION ALL
            SELECT CASE kind WHEN 3 THEN 0 ELSE kind END, amount FROM pools)
        SELECT COUNT(*) FROM (SELECT SUM(amount) AS total FROM balance GROUP BY currency)
        WHERE total != 0)sql";
    constexpr const char* kBalancesOffTheLedger = R"sql(
        WITH entry(user, kind, amount) AS (
            SELECT to_id, to_kind, amount FROM ledger WHERE to_holder = 0 UNION ALL
            SELECT from_id, from_kind, -amount FROM ledger WHERE from_holder = 0),
        booked(user, kind, amount) AS (SELECT user, kind, SUM(amount) FROM entry GROUP BY 1, 2),
        held(user, kind, amount) AS (
            SELECT user_id, 0, money FROM accounts UNION ALL
            SELECT user_id, 1, silver FROM accounts UNION ALL
            SELECT user_id, 2, cash FROM accounts UNION ALL
            SELECT user_id, 3, safe_balance FROM accounts)
        SELECT COUNT(*) FROM held LEFT JOIN booked USING (user, kind)
        WHERE held.amount != COALESCE(booked.amount, 0))sql";
    EXPECT_EQ(queryNumber(database, kCurrencySums), 0) << "a currency does not add up to zero";
    EXPECT_EQ(queryNumber(database, kBalancesOffTheLedger), 0)
        << "player balances that their ledger rows do not explain";
    EXPECT_GT(
        queryNumber(database,
                    "SELECT COUNT(*) FROM ledger WHERE reason NOT IN ('sign-up', 'account add')"),
        0)
        << "the run moved no money";
}

class LoadRunTest : public server::testing::ServerFixture {
protected:
    // The Hold'em dealer with pauses of 20 ms: no client here shows the hands.
    void dealHoldemAtOnce() {
        config_.tables.holdemDealer = true;
        auto& holdem = config_.tables.holdem;
        holdem.dealPause = holdem.boardPause = holdem.showdownPause = std::chrono::milliseconds(20);
        holdem.resultPause = holdem.nextHandPause = std::chrono::milliseconds(20);
    }

    // A run against the fixture's server, everything else left for the test.
    LoadOptions optionsFor(int clients, int threads) const {
        LoadOptions options;
        options.port = server_->port();
        options.clients = clients;
        options.threads = threads;
        return options;
    }
};

// A small real run: clients log on over TCP, find tables, play hands with the dealer, and the
// report counts them with no error of any kind; the money is conserved to the chip.
TEST_F(LoadRunTest, ClientsLogOnSitDownAndPlayHands) {
    constexpr int kClients = 12;
    const std::string password = "load-pass-1";
    ASSERT_EQ(ensureLoadAccounts(config_.databasePath, "load", kClients, password), "");
    // Made again: the accounts that exist are kept.
    ASSERT_EQ(ensureLoadAccounts(config_.databasePath, "load", kClients, password), "");
    dealHoldemAtOnce();
    config_.logonThrottle.trustedAddresses = {"127.0.0.1"};
    config_.sendThreads = 2;  // the writes on threads of their own, as a busy server runs
    startServer();

    LoadOptions options = optionsFor(kClients, 3);
    options.rampSeconds = 0.3;
    options.durationSeconds = 2.5;
    const LoadReport report = runLoad(options, config_.scrambler, password, nullptr);

    EXPECT_EQ(report.connected, kClients);
    EXPECT_EQ(report.loggedOn, kClients);
    EXPECT_EQ(report.seated, kClients);
    EXPECT_GT(report.totals.hands.size(), 0u);
    EXPECT_GT(report.totals.actionLatency.count(), 0u);
    EXPECT_EQ(report.errorCount(), 0u);
    for (const auto& [kind, count] : report.totals.errors) {
        ADD_FAILURE() << kind << ": " << count;
    }
    EXPECT_EQ(report.totals.bigTwoResultsSeen, 0u);
    stopServer();
    expectMoneyConserved(config_.databasePath);
}

// Logon only: every client logs on and stays, and none of them counts as one left behind.
TEST_F(LoadRunTest, ALogonOnlyRunCountsEveryLogonAndNoError) {
    constexpr int kClients = 20;
    const std::string password = "load-pass-3";
    ASSERT_EQ(ensureLoadAccounts(config_.databasePath, "idle", kClients, password), "");
    config_.logonThrottle.trustedAddresses = {"127.0.0.1"};
    startServer();

    LoadOptions options = optionsFor(kClients, 2);
    options.idPrefix = "idle";
    options.logonOnly = true;
    options.rampSeconds = 0;
    options.durationSeconds = 0.5;
    const LoadReport report = runLoad(options, config_.scrambler, password, nullptr);

    EXPECT_EQ(report.loggedOn, kClients);
    EXPECT_EQ(report.seated, 0);
    for (const auto& [kind, count] : report.totals.errors) {
        ADD_FAILURE() << kind << ": " << count;
    }
}

// Half the clients play Big Two: four of them fill a table with the server's Big Two dealer,
// the server's own bot deciding for each seat, and hands of both games are played.
TEST_F(LoadRunTest, AMixOfBigTwoAndHoldemPlaysBothGames) {
    constexpr int kClients = 8;
    const std::string password = "load-pass-2";
    ASSERT_EQ(ensureLoadAccounts(config_.databasePath, "mix", kClients, password), "");
    dealHoldemAtOnce();
    config_.tables.bigTwoDealer = true;
    config_.logonThrottle.trustedAddresses = {"127.0.0.1"};
    auto& bigTwo = config_.tables.bigTwo;
    bigTwo.startDelay = bigTwo.resultPause = std::chrono::milliseconds(20);
    startServer();

    LoadOptions options = optionsFor(kClients, 2);
    options.idPrefix = "mix";
    options.bigTwoPercent = 50;
    options.rampSeconds = 0.2;
    options.durationSeconds = 3;
    const LoadReport report = runLoad(options, config_.scrambler, password, nullptr);

    EXPECT_EQ(report.seated, kClients);
    EXPECT_GT(report.totals.bigTwoResultsSeen, 0u);
    EXPECT_GT(report.totals.resultsSeen, report.totals.bigTwoResultsSeen);
    for (const auto& [kind, count] : report.totals.errors) {
        ADD_FAILURE() << kind << ": " << count;
    }
    stopServer();
    expectMoneyConserved(config_.databasePath);
}

}  // namespace
}  // namespace pelora::load
