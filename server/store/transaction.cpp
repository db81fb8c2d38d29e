#include "server/store/transaction.h"

#include "server/store/sqlite_statement.h"

namespace pelora::server {

Transaction::Transaction(sqlite3* db) : db_(db) {
    executeFixedSql(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    executeFixedSql(db_, "COMMIT");
    open_ = false;
}

}  // namespace pelora::server
