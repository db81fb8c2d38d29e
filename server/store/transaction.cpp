/*
 * Starts, commits or undoes one unit of writes, either as a transaction of its own or as a
 * savepoint inside a batch. inBatch_ is settled at the start and picks the matching SQL at the
 * end.
 */
#include "server/store/transaction.h"

#include "server/store/commit_batch.h"
#include "server/store/sqlite_statement.h"

namespace pelora::server {

Transaction::Transaction(sqlite3* db, CommitBatch* batch) : db_(db) {
    if (batch != nullptr && batch->enabled()) {
        batch->join();
        inBatch_ = true;
        executeFixedSql(db_, "SAVEPOINT movement");
    } else {
        executeFixedSql(db_, "BEGIN IMMEDIATE");
    }
}

Transaction::~Transaction() {
    if (!open_) {
        return;
    }
    if (inBatch_) {
        // Undoes this transaction's writes only; the turn's other movements stand.
        sqlite3_exec(db_, "ROLLBACK TO movement", nullptr, nullptr, nullptr);
        // ROLLBACK TO leaves the savepoint in place; RELEASE removes it.
        sqlite3_exec(db_, "RELEASE movement", nullptr, nullptr, nullptr);
    } else {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    executeFixedSql(db_, inBatch_ ? "RELEASE movement" : "COMMIT");
    // Reached only on success, so after a throw the destructor still rolls back.
    open_ = false;
}

}  // namespace pelora::server
