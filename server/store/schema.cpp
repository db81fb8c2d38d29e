/*
 * Brings a database file from whatever version it carries up to kSchemaVersion. upgradeSchema
 * opens a transaction, reads the version, runs the steps from that index onwards, stores the new
 * version and commits, so tables, copied balances and version number change together or not at
 * all. The steps share one signature so that they fit in one table, though only addLedger uses the
 * transaction and the ledger it is given.
 */
#include "server/store/schema.h"

#include <string>
#include <vector>

#include "server/store/sqlite_statement.h"
#include "server/store/transaction.h"

namespace pelora::server {

namespace {

// This is the version 1 table and has to stay so, since a new file runs the later steps as well.
// With locked_until added here, addLockOut would fail on a new file with a duplicate column.
constexpr const char* kAccountsTable = R"sql(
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
)sql";

// Holders and kinds are the numbers of Holder and BalanceKind.
constexpr const char* kLedgerTables = R"sql(
CREATE TABLE pools (
    holder    INTEGER NOT NULL,
    holder_id INTEGER NOT NULL,
    kind      INTEGER NOT NULL,
    amount    INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (holder, holder_id, kind)
);
CREATE TABLE ledger (
    entry_id    INTEGER PRIMARY KEY AUTOINCREMENT,
    at          INTEGER NOT NULL,
    from_holder INTEGER NOT NULL,
    from_id     INTEGER NOT NULL,
    from_kind   INTEGER NOT NULL,
    to_holder   INTEGER NOT NULL,
    to_id       INTEGER NOT NULL,
    to_kind     INTEGER NOT NULL,
    amount      INTEGER NOT NULL CHECK (amount > 0),
    reason      TEXT    NOT NULL,
    from_after  INTEGER NOT NULL,
    to_after    INTEGER NOT NULL
);
CREATE INDEX ledger_by_payer ON ledger (from_holder, from_id, from_kind);
CREATE INDEX ledger_by_payee ON ledger (to_holder, to_id, to_kind);
)sql";

void createAccounts(sqlite3* db, Transaction&, Ledger&) {
    executeFixedSql(db, kAccountsTable);
}

struct PlayerBalances {
    std::uint32_t userId;
    std::int64_t money, silver, cash, safe;
};

// Relies on the accounts table from the step before. In a new file that table is empty, so the
// loop below records nothing.
void addLedger(sqlite3* db, Transaction& open, Ledger& ledger) {
    executeFixedSql(db, kLedgerTables);
    std::vector<PlayerBalances> players;
    {
        // Balances are read into memory first, and the inner block finalizes the query before the
        // ledger starts writing on the database.
        SqliteStatement query(
            db, "SELECT user_id, money, silver, cash, safe_balance FROM accounts ORDER BY user_id");
        while (query.step()) {
            players.push_back({static_cast<std::uint32_t>(query.columnInt(0)), query.columnInt(1),
                               query.columnInt(2), query.columnInt(3), query.columnInt(4)});
        }
    }
    for (const auto& p : players) {
        ledger.recordOpeningBalance(open, p.userId, BalanceKind::Money, p.money);
        ledger.recordOpeningBalance(open, p.userId, BalanceKind::Silver, p.silver);
        ledger.recordOpeningBalance(open, p.userId, BalanceKind::Cash, p.cash);
        ledger.recordOpeningBalance(open, p.userId, BalanceKind::Safe, p.safe);
    }
}

void addLockOut(sqlite3* db, Transaction&, Ledger&) {
    executeFixedSql(db, "ALTER TABLE accounts ADD COLUMN locked_until INTEGER NOT NULL DEFAULT 0");
}

// A present waits in the mail table (its money in the mail's own ledger pot) until the
// recipient accepts it; a deposit request waits for an operator; a store receipt is kept
// once it has been credited, so it cannot be credited twice.
constexpr const char* kEconomyTables = R"sql(
CREATE TABLE mail (
    mail_id      INTEGER PRIMARY KEY AUTOINCREMENT,
    recipient_id INTEGER NOT NULL,
    sender_id    INTEGER NOT NULL,
    kind         INTEGER NOT NULL,
    amount       INTEGER NOT NULL CHECK (amount > 0),
    text         BLOB    NOT NULL,
    sent_at      INTEGER NOT NULL,
    accepted_at  INTEGER
);
CREATE INDEX mail_waiting ON mail (recipient_id, accepted_at);
CREATE TABLE deposit_requests (
    request_id     INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id        INTEGER NOT NULL,
    depositor_name BLOB    NOT NULL,
    amount         INTEGER NOT NULL CHECK (amount > 0),
    requested_at   INTEGER NOT NULL,
    settled_at     INTEGER
);
CREATE INDEX deposit_requests_by_user ON deposit_requests (user_id, requested_at);
CREATE TABLE store_receipts (
    order_id    BLOB    PRIMARY KEY,
    user_id     INTEGER NOT NULL,
    amount      INTEGER NOT NULL CHECK (amount > 0),
    credited_at INTEGER NOT NULL
);
)sql";

void addEconomyTables(sqlite3* db, Transaction&, Ledger&) {
    executeFixedSql(db, kEconomyTables);
}

// Entry v moves the schema from version v to version v + 1.
using UpgradeStep = void (*)(sqlite3*, Transaction&, Ledger&);
// The order is the upgrade path: a file at version 2 starts at index 2 and runs addLockOut, then
// addEconomyTables. New steps go at the end, because existing files have already passed the
// earlier ones.
constexpr UpgradeStep kUpgradeSteps[] = {createAccounts, addLedger, addLockOut, addEconomyTables};
// Raising kSchemaVersion without adding a step, or the reverse, fails to compile; the loop in
// upgradeSchema therefore stays inside the array.
static_assert(std::size(kUpgradeSteps) == kSchemaVersion);

}  // namespace

// SQLite gives a new file user_version 0, so 0 stands for a database without tables and selects
// the first step.
int readSchemaVersion(sqlite3* db) {
    SqliteStatement query(db, "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.columnInt(0)) : 0;
}

// The ledger has to write through this same connection, because the transaction here holds the
// write lock against others.
void upgradeSchema(sqlite3* db, Ledger& ledger) {
    // The lock is taken before the version is read, so no other connection can upgrade the file
    // between the read and the steps.
    Transaction open(db);
    const int version = readSchemaVersion(db);
    // A negative version would index before the start of the step table, and a higher one belongs
    // to a newer server.
    if (version < 0 || version > kSchemaVersion) {
        throw StoreError("the accounts database has schema version " + std::to_string(version) +
                         ", which this server does not know (it knows up to " +
                         std::to_string(kSchemaVersion) + ")");
    }
    // Returning without a commit rolls back a transaction that has written nothing.
    if (version == kSchemaVersion) {
        return;
    }
    for (int v = version; v < kSchemaVersion; ++v) {
        kUpgradeSteps[v](db, open, ledger);
    }
    // PRAGMA takes no bound parameters; the value is our own constant.
    executeFixedSql(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
    // user_version is part of the database file and obeys the transaction, so a failure before
    // this point leaves the old number in place.
    open.commit();
}

}  // namespace pelora::server
