#include "server/store/commit_batch.h"

#include <utility>

#include "server/store/sqlite_statement.h"

namespace pelora::server {

void CommitBatch::enable(std::function<void()> commitLater) {
    commitLater_ = std::move(commitLater);
}

void CommitBatch::join() {
    if (open_) {
        return;
    }
    executeFixedSql(db_, "BEGIN IMMEDIATE");
    open_ = true;
    commitLater_();
}

void CommitBatch::commit() {
    if (!open_) {
        return;
    }
    open_ = false;
    // Some errors (a full disk, an I/O error, no memory) make SQLite roll the whole
    // transaction back on its own: the connection is then out of any transaction.
    if (sqlite3_get_autocommit(db_) != 0) {
        throw StoreError("the turn's transaction was rolled back by the database");
    }
    try {
        executeFixedSql(db_, "COMMIT");
    } catch (const StoreError&) {
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

}  // namespace pelora::server
