/*
 * Upgrades a version 1 file on disk and checks what the ledger step makes of its balances, and
 * that a failed upgrade leaves no trace. The fixture builds the file with plain SQLite calls, the
 * tests upgrade it through AccountStore::open, and countRows then looks at it over a separate
 * connection. The expected figures all come from the two accounts inserted by kFirstSchema: one
 * with four balances, one with none.
 */
#include "server/store/schema.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include "server/store/account_store.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using testing::TempDir;

// The schema of the first server, exactly as it created its file.
constexpr const char* kFirstSchema = R"sql(
CREATE TABLE accounts (
    user_id       INTEGER PRIMARY KEY AUTOINCREMENT,
    login_id      BLOB    NOT NULL UNIQUE,
    nickname      BLOB    NOT NULL UNIQUE,
    logon_secret  BLOB    NOT NULL,
    phone         BLOB    NOT NULL DEFAULT x'',
    money         INTEGER NOT NULL DEFAULT 0,
    silver        INTEGER NOT NULL DEFAULT 0,
    cash          INTEGER NOT NULL DEFAULT 0,
    safe_balance  INTEGER NOT NULL DEFAULT 0,
    premium_level INTEGER NOT NULL DEFAULT 0,
    premium_until INTEGER NOT NULL DEFAULT 0,
    avatar_kind   INTEGER NOT NULL DEFAULT 0,
    avatar_index  INTEGER NOT NULL DEFAULT 0,
    created_at    INTEGER NOT NULL
);
PRAGMA user_version = 1;
INSERT INTO accounts (login_id, nickname, logon_secret, money, silver, cash, safe_balance,
                      premium_level, created_at)
    VALUES (CAST('olduser' AS BLOB), CAST('oldnick' AS BLOB), CAST('OLDUSER:PW' AS BLOB),
            5000000000, -5, 7, 77, 2, 1700000000);
INSERT INTO accounts (login_id, nickname, logon_secret, created_at)
    VALUES (CAST('pauper' AS BLOB), CAST('poor' AS BLOB), CAST('PAUPER:PW' AS BLOB), 1700000000);
)sql";

class SchemaUpgradeTest : public ::testing::Test {
protected:
    // Runs before each test, so each starts from a fresh version 1 file.
    void SetUp() override {
        // Private, as the first server made it, or the store refuses the file.
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        // ASSERT leaves SetUp at once, since without the file nothing later has a meaning.
        ASSERT_GE(fd, 0);
        ::close(fd);
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
        char* error = nullptr;
        // EXPECT rather than ASSERT, so the message is freed and the connection closed even when
        // the SQL fails.
        EXPECT_EQ(sqlite3_exec(raw, kFirstSchema, nullptr, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        sqlite3_free(error);
        sqlite3_close(raw);
    }

    std::int64_t countRows(const char* sql) {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr), SQLITE_OK) << sql;
        const std::int64_t value =
            sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
        sqlite3_finalize(statement);
        sqlite3_close(raw);
        return value;
    }

    // Must stay above path_, whose initializer calls dir_.path(); members are initialized in the
    // order they are declared.
    TempDir dir_;
    std::filesystem::path path_ = dir_.path() / "accounts.db";
};

TEST_F(SchemaUpgradeTest, KeepsTheBalancesAndExplainsEachWithAnOpeningRow) {
    // The first pass upgrades from version 1. The second finds version 4 and returns early; had
    // the ledger step run again, creating its tables would have failed.
    for (int opening = 0; opening < 2; ++opening) {  // the second open changes nothing
        auto store = AccountStore::open(path_);
        EXPECT_EQ(store->schemaVersion(), kSchemaVersion);

        const auto old = store->findByLoginId("olduser");
        ASSERT_TRUE(old.has_value());
        EXPECT_EQ(old->money, 5'000'000'000LL);
        EXPECT_EQ(old->silver, -5);
        EXPECT_EQ(old->cash, 7);
        EXPECT_EQ(old->safeBalance, 77);
        EXPECT_EQ(old->premiumLevel, 2);
        EXPECT_EQ(old->logonSecret, "OLDUSER:PW");
        const auto poor = store->findByLoginId("pauper");
        ASSERT_TRUE(poor.has_value());

        auto& ledger = store->ledger();
        // The house has no safe account in this list: what players keep in the safe is set against
        // the house's money.
        std::vector<LedgerAccount> accounts = {LedgerAccount::house(BalanceKind::Money),
                                               LedgerAccount::house(BalanceKind::Silver),
                                               LedgerAccount::house(BalanceKind::Cash)};
        for (const auto user : {old->userId, poor->userId}) {
            for (const auto kind :
                 {BalanceKind::Money, BalanceKind::Silver, BalanceKind::Cash, BalanceKind::Safe}) {
                accounts.push_back(LedgerAccount::player(user, kind));
            }
        }
        for (const auto& account : accounts) {
            // The stored balance and the sum of the ledger rows are two records of the same thing,
            // so they have to agree for payer and payee alike.
            EXPECT_EQ(ledger.balance(account), ledger.sumOfEntries(account))
                << static_cast<int>(account.holder) << "/" << static_cast<int>(account.kind);
        }
        // The house issued the money in hand and in the safe, and the cash; it holds the
        // silver the old player owed.
        EXPECT_EQ(ledger.balance(LedgerAccount::house(BalanceKind::Money)), -5'000'000'077LL);
        // The player's silver was -5, so the opening row runs the other way, from player to house,
        // and the house ends at +5. For money the house is at -(5000000000 + 77).
        EXPECT_EQ(ledger.balance(LedgerAccount::house(BalanceKind::Silver)), 5);
        EXPECT_EQ(ledger.balance(LedgerAccount::house(BalanceKind::Cash)), -7);
        // Lets go of the store before countRows opens the file on its own.
        store.reset();

        // One row per balance that was not zero; none for the account with nothing.
        EXPECT_EQ(countRows("SELECT COUNT(*) FROM ledger"), 4) << opening;
        // The four are the old player's money, silver, cash and safe. The same number as for all
        // rows shows that the upgrade wrote no other kind of entry.
        EXPECT_EQ(countRows("SELECT COUNT(*) FROM ledger WHERE reason = 'opening balance'"), 4);
    }
}

TEST_F(SchemaUpgradeTest, AFailedUpgradeLeavesTheOldFileAsItWas) {
    // A balance the ledger cannot explain (no positive amount of that size exists).
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &raw), SQLITE_OK);
    // The lowest 64-bit value has no positive counterpart: 9223372036854775808 is one more than
    // the type can hold. addLedger takes money and silver before cash, so the upgrade is already
    // under way when it meets this balance.
    ASSERT_EQ(sqlite3_exec(raw, "UPDATE accounts SET cash = -9223372036854775808", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(raw);

    EXPECT_THROW(AccountStore::open(path_), StoreError);
    // Still 1, so the next open would try the same steps again.
    EXPECT_EQ(countRows("PRAGMA user_version"), 1);
    // The ledger step creates this table before it reads any balance; its absence shows that the
    // rollback covers table creation as well as rows.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM sqlite_master WHERE name = 'ledger'"), 0);
    EXPECT_EQ(countRows("SELECT money FROM accounts WHERE nickname = CAST('oldnick' AS BLOB)"),
              5'000'000'000LL);
}

}  // namespace
}  // namespace pelora::server
