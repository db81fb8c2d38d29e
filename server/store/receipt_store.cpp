/*
 * Keeps one row per credited order, with order_id as the key that stops a repeat. claim inserts
 * and tells whether it came first, so crediting belongs after a true result and inside the same
 * transaction.
 */
#include "server/store/receipt_store.h"

#include "server/store/sqlite_statement.h"

namespace pelora::server {

ReceiptStore::ReceiptStore(sqlite3* db, StatementCache& statements, const Clock& clock)
    : db_(db), statements_(statements), clock_(clock) {}

bool ReceiptStore::claim(Transaction&, std::string_view orderId, std::uint32_t userId,
                         std::int64_t amount) {
    auto insert = statements_.use(
        "INSERT INTO store_receipts (order_id, user_id, amount, credited_at) "
        "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (order_id) DO NOTHING");
    insert->bindBytes(1, orderId)
        .bind(2, static_cast<std::int64_t>(userId))
        .bind(3, amount)
        .bind(4, unixSeconds(clock_));
    // A repeated order id still ends in SQLITE_DONE; another broken constraint, such as an amount
    // of 0, throws.
    if (insert->execute() != SQLITE_DONE) {
        throw StoreError("a store receipt could not be written");
    }
    // 1 when the row went in, 0 when the conflict clause skipped it.
    return sqlite3_changes(db_) == 1;
}

bool ReceiptStore::isCredited(std::string_view orderId) {
    auto query = statements_.use("SELECT 1 FROM store_receipts WHERE order_id = ?1");
    query->bindBytes(1, orderId);
    return query->step();
}

}  // namespace pelora::server
