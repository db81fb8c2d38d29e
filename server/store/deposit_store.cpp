/*
 * Keeps players' deposit requests: each is written as waiting, can be listed or looked up together
 * with the player's login ID, and is settled at most once. Settling needs the caller's
 * transaction, so it can stand or fall with other work; no balance changes here.
 */
#include "server/store/deposit_store.h"

#include "server/store/sqlite_statement.h"

namespace pelora::server {

namespace {

// The LEFT JOIN keeps a request whose account has no row. Column 6 says whether the request is
// settled and column 7 when, with 0 in place of NULL; readDeposit depends on this order.
#define PELORA_DEPOSIT_COLUMNS                                                  \
    "SELECT d.request_id, d.user_id, a.login_id, d.depositor_name, d.amount, "  \
    "d.requested_at, d.settled_at IS NOT NULL, COALESCE(d.settled_at, 0) FROM " \
    "deposit_requests d LEFT JOIN accounts a ON a.user_id = d.user_id "
constexpr const char* kListWaiting =
    PELORA_DEPOSIT_COLUMNS "WHERE d.settled_at IS NULL ORDER BY d.request_id";
constexpr const char* kListAll = PELORA_DEPOSIT_COLUMNS "ORDER BY d.request_id";
constexpr const char* kFind = PELORA_DEPOSIT_COLUMNS "WHERE d.request_id = ?1";
#undef PELORA_DEPOSIT_COLUMNS

DepositRecord readDeposit(const SqliteStatement& row) {
    DepositRecord record;
    record.requestId = row.columnInt(0);
    record.userId = static_cast<std::uint32_t>(row.columnInt(1));
    record.loginId = row.columnBytes(2);
    record.depositorName = row.columnBytes(3);
    record.amount = row.columnInt(4);
    record.requestedAt = row.columnInt(5);
    // settledAt stays empty for a waiting request, so the 0 put in for NULL is not mistaken for a
    // time.
    if (row.columnInt(6) != 0) {
        record.settledAt = row.columnInt(7);
    }
    return record;
}

}  // namespace

DepositStore::DepositStore(sqlite3* db, StatementCache& statements, const Clock& clock)
    : db_(db), statements_(statements), clock_(clock) {}

std::int64_t DepositStore::record(std::uint32_t userId, std::string_view depositorName,
                                  std::int64_t amount) {
    auto insert = statements_.use(
        "INSERT INTO deposit_requests (user_id, depositor_name, amount, requested_at) "
        "VALUES (?1, ?2, ?3, ?4)");
    insert->bind(1, static_cast<std::int64_t>(userId))
        .bindBytes(2, depositorName)
        .bind(3, amount)
        .bind(4, unixSeconds(clock_));
    if (insert->execute() != SQLITE_DONE) {
        throw StoreError("a deposit request could not be written");
    }
    // Read right after the insert, before another insert on the shared connection can replace it.
    return sqlite3_last_insert_rowid(db_);
}

std::optional<std::int64_t> DepositStore::lastRequestAt(std::uint32_t userId) {
    // MAX without GROUP BY gives one row even when nothing matches, holding NULL. HAVING removes
    // that row, so a player without requests gives nullopt and not time 0.
    auto query = statements_.use(
        "SELECT MAX(requested_at) FROM deposit_requests WHERE user_id = ?1 "
        "HAVING COUNT(*) > 0");
    query->bind(1, static_cast<std::int64_t>(userId));
    if (!query->step()) {
        return std::nullopt;
    }
    return query->columnInt(0);
}

std::vector<DepositRecord> DepositStore::list(bool withSettled) {
    auto query = statements_.use(withSettled ? kListAll : kListWaiting);
    std::vector<DepositRecord> records;
    while (query->step()) {
        records.push_back(readDeposit(*query));
    }
    return records;
}

std::optional<DepositRecord> DepositStore::find(std::int64_t requestId) {
    auto query = statements_.use(kFind);
    query->bind(1, requestId);
    if (!query->step()) {
        return std::nullopt;
    }
    return readDeposit(*query);
}

// The test for NULL sits inside the UPDATE, so checking and settling are one step. The first call
// for a request returns true; a second changes no row, keeps the first time and returns false, as
// does an unknown ID.
bool DepositStore::markSettled(Transaction&, std::int64_t requestId) {
    auto update = statements_.use(
        "UPDATE deposit_requests SET settled_at = ?1 WHERE request_id = ?2 AND settled_at IS "
        "NULL");
    update->bind(1, unixSeconds(clock_)).bind(2, requestId);
    if (update->execute() != SQLITE_DONE) {
        throw StoreError("a deposit request could not be settled");
    }
    return sqlite3_changes(db_) == 1;
}

}  // namespace pelora::server
