/*
 * Drives the ledger through a real AccountStore on a file in a temporary directory, with a
 * hand-moved clock so that row times can be compared exactly. Players get their starting balances
 * by signing up, which goes through the ledger too, so the house begins at minus what was issued.
 * Balances are read through the store's own connection, while row counts come from a second one
 * that sees committed data alone; the batching test depends on that difference. The tests go from
 * single transfers and refusals to groups, turns, a failing write and a long seeded random run.
 */
#include "server/store/ledger.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <limits>
#include <map>
#include <vector>

#include "server/core/random_source.h"
#include "server/logon_proof.h"
#include "server/store/account_store.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using std::chrono::system_clock;
using testing::TempDir;

constexpr auto kMoney = BalanceKind::Money;
constexpr auto kSilver = BalanceKind::Silver;
constexpr auto kCash = BalanceKind::Cash;
constexpr auto kSafe = BalanceKind::Safe;

// A store on a real file with players who signed up with the given money (silver and cash 0).
class LedgerTest : public ::testing::Test {
protected:
    // A fixed start time lets the SQL below name the exact second a row was written.
    LedgerTest() : clock_(system_clock::time_point(std::chrono::seconds(1'800'000'000))) {
        store_ = AccountStore::open(dir_.path() / "accounts.db", clock_);
    }

    // The nickname is derived from the id, so distinct ids give distinct nicknames. The sign-up
    // writes a ledger row for each balance that isn't 0, so take row counts after the last
    // sign-up.
    std::uint32_t signUp(const std::string& id, std::int64_t money, std::int64_t silver = 0) {
        NewAccount account;
        account.loginId = id;
        account.nickname = id + "n";
        account.logonSecret = makeLogonSecret(id, "pw");
        account.money = money;
        account.silver = silver;
        EXPECT_EQ(store_->createAccount(account), CreateAccountResult::kCreated);
        return store_->findByLoginId(id)->userId;
    }

    // Alice with 1,000 and Bob with 100, by their money, and table 3's pot.
    struct PlayersAndPot {
        LedgerAccount alice, bob, pot;
    };
    // The pot has no stored row until its first movement and reads as 0 until then.
    PlayersAndPot twoPlayersAndAPot() {
        return {LedgerAccount::player(signUp("alice1", 1000), kMoney),
                LedgerAccount::player(signUp("bobby1", 100), kMoney),
                LedgerAccount::tablePot(3, kMoney)};
    }

    Ledger& ledger() { return store_->ledger(); }
    std::int64_t balanceOf(const LedgerAccount& account) {
        // A refused lookup becomes -999, a figure no test expects, so a missing account shows up
        // as a mismatch instead of passing for 0.
        return ledger().balance(account).value_or(-999);
    }

    // Runs SQL on a second connection, as another process would.
    std::int64_t queryNumber(const char* sql) {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open((dir_.path() / "accounts.db").c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        // Stays -1 when the statement yields no row, which tells a missing row from a stored 0.
        std::int64_t value = -1;
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        // DONE is accepted too, because a statement such as DROP TABLE returns no row.
        EXPECT_TRUE(rc == SQLITE_ROW || rc == SQLITE_DONE) << sql;
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // one.
        sqlite3_finalize(statement);
        sqlite3_close(raw);
        return value;
    }

    // Counts committed rows, since it reads through the second connection; rows of an open
    // transaction don't show.
    std::int64_t ledgerRows() { return queryNumber("SELECT COUNT(*) FROM ledger"); }

    // The order matters: members are destroyed in reverse, so the store goes first, while the
    // clock and directory it was opened with still exist.
    TempDir dir_;
    ManualClock clock_;
    std::unique_ptr<AccountStore> store_;
};

TEST_F(LedgerTest, SignUpIsPaidByTheHouseWithOneRowPerBalance) {
    const auto user = signUp("alpha1", 1000, 30);
    EXPECT_EQ(balanceOf(LedgerAccount::player(user, kMoney)), 1000);
    EXPECT_EQ(balanceOf(LedgerAccount::player(user, kSilver)), 30);
    // The house has a separate balance per currency, each minus what it issued in that currency.
    EXPECT_EQ(balanceOf(LedgerAccount::house(kMoney)), -1000);
    EXPECT_EQ(balanceOf(LedgerAccount::house(kSilver)), -30);
    EXPECT_EQ(ledgerRows(), 2);  // no row for the cash that stayed 0
    // Holder 1 is the house and 0 a player, so this pins the direction of the sign-up rows as well
    // as their time.
    EXPECT_EQ(queryNumber("SELECT COUNT(*) FROM ledger WHERE reason = 'sign-up' AND "
                          "from_holder = 1 AND to_holder = 0 AND at = 1800000000"),
              2);
}

TEST_F(LedgerTest, ATransferMovesBothBalancesAndWritesItsRow) {
    const auto alice = signUp("alice1", 1000);
    const auto bob = signUp("bobby1", 0);
    // Moves the time on so that the present's row carries a different second from the sign-up
    // rows.
    clock_.advance(std::chrono::seconds(5));
    const auto result = ledger().transfer(
        {LedgerAccount::player(alice, kMoney), LedgerAccount::player(bob, kMoney), 400, "present"});
    ASSERT_TRUE(result.done());
    EXPECT_EQ(result.fromAfter, 600);
    EXPECT_EQ(result.toAfter, 400);
    // Read through the account store to show that the ledger writes the same money column the
    // accounts use.
    EXPECT_EQ(store_->findByLoginId("alice1")->money, 600);
    EXPECT_EQ(store_->findByLoginId("bobby1")->money, 400);
    EXPECT_EQ(queryNumber("SELECT COUNT(*) FROM ledger WHERE reason = 'present' AND amount = 400 "
                          "AND from_after = 600 AND to_after = 400 AND at = 1800000005"),
              1);

    // Into the player's own safe and out to a table pot: the same game money.
    ASSERT_TRUE(ledger()
                    .transfer({LedgerAccount::player(alice, kMoney),
                               LedgerAccount::player(alice, kSafe), 600, "safe deposit"})
                    .done());
    EXPECT_EQ(store_->findByLoginId("alice1")->safeBalance, 600);
    ASSERT_TRUE(ledger()
                    .transfer({LedgerAccount::player(bob, kMoney),
                               LedgerAccount::tablePot(17, kMoney), 400, "bet"})
                    .done());
    EXPECT_EQ(balanceOf(LedgerAccount::tablePot(17, kMoney)), 400);
}

TEST_F(LedgerTest, RefusedTransfersChangeNothing) {
    // Small known balances put each refusal right at its edge: 100 money, so 101 is one too many.
    const auto alice = signUp("alice1", 100, 50);
    const auto bob = signUp("bobby1", 0);
    const auto aliceMoney = LedgerAccount::player(alice, kMoney);
    const auto bobMoney = LedgerAccount::player(bob, kMoney);
    // The house pays out up to the edge of the range once, so "one more" overflows.
    const auto rich = signUp("riches", std::numeric_limits<std::int64_t>::max() - 100);
    struct Case {
        const char* what;
        Transfer transfer;
        TransferStatus status;
    };
    // One byte over the limit. It needs a name of its own because Transfer keeps a string_view,
    // and a temporary would be gone before the loop runs.
    const std::string longReason(65, 'r');
    // Each case is meant to trip a single rule, so its other fields are valid. The silver jackpot
    // is spelled out by hand because LedgerAccount::jackpot() fixes the kind to Money. In the
    // overflow case the sign-ups have left the house's money at minus INT64_MAX, so paying out 101
    // more leaves the range on the house's side as well as the player's.
    const Case cases[] = {
        {"zero", {aliceMoney, bobMoney, 0, "gift"}, TransferStatus::NotPositive},
        {"negative", {aliceMoney, bobMoney, -5, "gift"}, TransferStatus::NotPositive},
        {"one more than held", {aliceMoney, bobMoney, 101, "gift"}, TransferStatus::Overdraft},
        {"from an empty balance", {bobMoney, aliceMoney, 1, "gift"}, TransferStatus::Overdraft},
        {"from a pot never filled",
         {LedgerAccount::tablePot(3, kMoney), bobMoney, 1, "win"},
         TransferStatus::Overdraft},
        {"unknown player",
         {aliceMoney, LedgerAccount::player(9999, kMoney), 1, "gift"},
         TransferStatus::NoSuchAccount},
        {"house safe",
         {LedgerAccount::house(kSafe), bobMoney, 1, "x"},
         TransferStatus::NoSuchAccount},
        {"silver jackpot",
         {LedgerAccount::player(alice, kSilver), {Holder::Jackpot, 6, kSilver}, 1, "x"},
         TransferStatus::NoSuchAccount},
        {"silver into money",
         {LedgerAccount::player(alice, kSilver), bobMoney, 10, "swap"},
         TransferStatus::MixedCurrencies},
        {"cash into the safe",
         {LedgerAccount::house(kCash), LedgerAccount::player(bob, kSafe), 10, "x"},
         TransferStatus::MixedCurrencies},
        {"to itself", {aliceMoney, aliceMoney, 1, "loop"}, TransferStatus::SameAccount},
        {"past the range",
         {LedgerAccount::house(kMoney), LedgerAccount::player(rich, kMoney), 101, "refill"},
         TransferStatus::Overflow},
        {"no reason", {aliceMoney, bobMoney, 1, ""}, TransferStatus::BadReason},
        {"a reason too long", {aliceMoney, bobMoney, 1, longReason}, TransferStatus::BadReason},
    };
    const auto rowsBefore = ledgerRows();
    // The cases share one store, so a transfer that slipped through would also spoil the balances
    // the later cases build on; checking after each one names the culprit.
    for (const auto& c : cases) {
        EXPECT_EQ(ledger().transfer(c.transfer).status, c.status) << c.what;
        EXPECT_EQ(balanceOf(aliceMoney), 100) << c.what;
        EXPECT_EQ(balanceOf(LedgerAccount::player(alice, kSilver)), 50) << c.what;
        EXPECT_EQ(balanceOf(bobMoney), 0) << c.what;
        EXPECT_EQ(ledgerRows(), rowsBefore) << c.what;
    }
}

// A table's outbox is posted whole: a refusal in the middle undoes the transfers before it.
TEST_F(LedgerTest, TransfersPostedTogetherStandOrFallTogether) {
    const auto [aliceMoney, bobMoney, pot] = twoPlayersAndAPot();
    const std::int64_t rowsBefore = ledgerRows();

    // Bob's 100 covers his first payment exactly. The extra 1 is refused because the third
    // transfer already sees his balance at 0 inside the same transaction.
    const std::array<Transfer, 3> overdrawn{{{aliceMoney, pot, 600, "buy-in"},
                                             {bobMoney, pot, 100, "buy-in"},
                                             {bobMoney, pot, 1, "buy-in"}}};
    EXPECT_EQ(ledger().transferAll(overdrawn).status, TransferStatus::Overdraft);
    // The first two transfers had moved 700 into the pot before the refusal, and all of it is
    // back.
    EXPECT_EQ(balanceOf(aliceMoney), 1000);
    EXPECT_EQ(balanceOf(bobMoney), 100);
    EXPECT_EQ(balanceOf(pot), 0);
    EXPECT_EQ(ledgerRows(), rowsBefore);

    // The pot is empty at the start, so the second transfer can pass only on the 600 the first one
    // brings: 600 - 200 leaves 400.
    const std::array<Transfer, 2> fine{
        {{aliceMoney, pot, 600, "buy-in"}, {pot, bobMoney, 200, "cash-out"}}};
    EXPECT_TRUE(ledger().transferAll(fine).done());
    EXPECT_EQ(balanceOf(aliceMoney), 400);
    EXPECT_EQ(balanceOf(bobMoney), 300);
    EXPECT_EQ(balanceOf(pot), 400);
    EXPECT_EQ(ledgerRows(), rowsBefore + 2);
}

// With the server's batching on, the transfers of a turn join one transaction: a refused one
// takes back only itself, and nothing is on disk for another connection until the turn commits.
TEST_F(LedgerTest, TheTurnsTransfersCommitTogetherAndARefusedOneLeavesTheOthers) {
    const auto [aliceMoney, bobMoney, pot] = twoPlayersAndAPot();
    const std::int64_t rowsBefore = ledgerRows();
    int turnsBegun = 0;
    // The callback counts how often a turn's transaction is begun.
    store_->batch().enable([&turnsBegun] { ++turnsBegun; });

    EXPECT_TRUE(ledger().transfer({aliceMoney, pot, 300, "bet"}).done());
    // The first transfer would succeed and lift Bob to 200; the second asks him for 1,000, so the
    // pair is refused and the 100 must return to the pot.
    const std::array<Transfer, 2> overdrawn{
        {{pot, bobMoney, 100, "win"}, {bobMoney, pot, 1000, "bet"}}};
    EXPECT_EQ(ledger().transferAll(overdrawn).status, TransferStatus::Overdraft);
    // Needs the full 300 in the pot. Had the refused pair kept its 100, this would be an
    // overdraft.
    EXPECT_TRUE(ledger().transfer({pot, bobMoney, 300, "win"}).done());
    EXPECT_EQ(turnsBegun, 1);
    EXPECT_TRUE(store_->batch().pending());
    // The store's own connection sees the turn's uncommitted writes: Alice 1000 - 300 and Bob 100
    // + 300.
    EXPECT_EQ(balanceOf(aliceMoney), 700);
    EXPECT_EQ(balanceOf(bobMoney), 400);
    EXPECT_EQ(ledgerRows(), rowsBefore) << "nothing is durable before the turn commits";

    store_->batch().commit();
    EXPECT_FALSE(store_->batch().pending());
    // Two rows, for the bet and the win; the refused pair left none.
    EXPECT_EQ(ledgerRows(), rowsBefore + 2);
    // In SQLite a blob and a text are not equal even with the same bytes, hence the cast of the
    // login id.
    EXPECT_EQ(queryNumber("SELECT money FROM accounts WHERE login_id = CAST('bobby1' AS BLOB)"),
              400);
    // Holder 3 is a table pot. The row exists with amount 0 after the payout; a missing row would
    // give -1.
    EXPECT_EQ(queryNumber("SELECT amount FROM pools WHERE holder = 3 AND holder_id = 3"), 0);

    EXPECT_TRUE(ledger().transfer({bobMoney, aliceMoney, 1, "gift"}).done());
    EXPECT_EQ(turnsBegun, 2) << "the next movement begins the next turn's transaction";
    store_->batch().commit();
    EXPECT_EQ(ledgerRows(), rowsBefore + 3);
}

TEST_F(LedgerTest, AFailedRowWriteRollsTheBalancesBack) {
    const auto alice = signUp("alice1", 100);
    const auto bob = signUp("bobby1", 0);
    // The ledger table goes away behind the store's back: the row cannot be written.
    queryNumber("DROP TABLE ledger");
    // The row is written last, after both balance updates, so the throw comes when 60 has already
    // moved inside the transaction.
    EXPECT_THROW(ledger().transfer({LedgerAccount::player(alice, kMoney),
                                    LedgerAccount::player(bob, kMoney), 60, "gift"}),
                 StoreError);
    // The old values show that leaving the transaction by an exception undoes those updates too.
    EXPECT_EQ(store_->findByLoginId("alice1")->money, 100);
    EXPECT_EQ(store_->findByLoginId("bobby1")->money, 0);
}

// Many seeded random movements, a share of them refused: nothing is created or lost, and
// every balance is what its ledger rows add up to.
TEST_F(LedgerTest, RandomTransfersConserveEveryChip) {
    // The first six are the accounts kept in pools, which is the number of rows expected at the
    // end.
    std::vector<LedgerAccount> accounts = {
        LedgerAccount::house(kMoney),        LedgerAccount::house(kSilver),
        LedgerAccount::house(kCash),         LedgerAccount::jackpot(6),
        LedgerAccount::tablePot(1, kMoney),  LedgerAccount::tablePot(1, kSilver),
        LedgerAccount::player(9999, kMoney),  // no such player: always refused
    };
    // The players start with 10,000, 20,000, 30,000 and 40,000 money, so the house owes 100,000,
    // and with 500 silver each. Nobody gets cash at sign-up; it enters play when the house pays it
    // out.
    for (int i = 0; i < 4; ++i) {
        const auto user = signUp("player" + std::to_string(i), 10'000 * (i + 1), 500);
        for (const auto kind : {kMoney, kSilver, kCash, kSafe}) {
            accounts.push_back(LedgerAccount::player(user, kind));
        }
    }
    // Adds up per currency, with hand and safe together, so moving money into a safe doesn't
    // change a total. The unknown player counts as 0.
    auto totals = [&] {
        std::map<Currency, std::int64_t> sums;
        for (const auto& account : accounts) {
            sums[currencyOf(account.kind)] += ledger().balance(account).value_or(0);
        }
        return sums;
    };
    const auto before = totals();
    EXPECT_EQ(before.at(Currency::GameMoney), 0);  // the house is minus what it issued

    // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
    SeededRandomSource random(20261224);
    int done = 0;
    int refused = 0;
    for (int i = 0; i < 3000; ++i) {
        // Payer and payee are drawn independently, so the same account on both sides and mixed
        // currencies turn up too and add to the refusals.
        const auto& from = accounts[random.below(static_cast<std::uint32_t>(accounts.size()))];
        const auto& to = accounts[random.below(static_cast<std::uint32_t>(accounts.size()))];
        // Mostly modest amounts, with zero, negative and overdrawing ones among them.
        const std::int64_t amount = static_cast<std::int64_t>(random.below(30'000)) - 2'000;
        const auto result = ledger().transfer({from, to, amount, "random"});
        result.done() ? ++done : ++refused;
    }
    // Both floors keep the run meaningful: if nearly all transfers were refused, or nearly none,
    // the checks below would prove little.
    EXPECT_GT(done, 300);
    EXPECT_GT(refused, 300);
    EXPECT_EQ(totals(), before);
    // The sums could still match if two errors cancelled out, so each account is also checked
    // against its own rows, which include those of the sign-ups.
    for (const auto& account : accounts) {
        const auto balance = ledger().balance(account);
        if (!balance) {
            continue;  // the unknown player
        }
        EXPECT_EQ(*balance, ledger().sumOfEntries(account))
            << static_cast<int>(account.holder) << "/" << account.id << "/"
            << static_cast<int>(account.kind);
        // The house is left out because it goes below zero by issuing money; for the others this
        // is the overdraft rule holding over the whole run.
        if (account.holder != Holder::House) {
            EXPECT_GE(*balance, 0);
        }
    }
    // No balance exists outside the accounts the test knows.
    EXPECT_EQ(queryNumber("SELECT COUNT(*) FROM pools"), 6);
}

}  // namespace
}  // namespace pelora::server
