#pragma once
// One SQLite write transaction, rolled back unless committed. It takes the write lock when it
// begins (BEGIN IMMEDIATE), so what it reads cannot change before it writes. Inside a turn's
// batch (see commit_batch.h) it is a savepoint of the turn's transaction: it stands or falls on
// its own, and becomes durable when the turn commits.

#include <sqlite3.h>

namespace pelora::server {

class CommitBatch;

class Transaction {
public:
    // Throws StoreError when the lock cannot be had. With an enabled `batch` the transaction
    // joins the turn's.
    explicit Transaction(sqlite3* db, CommitBatch* batch = nullptr);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws StoreError when the commit fails; the transaction is then rolled back.
    void commit();

private:
    sqlite3* db_;
    bool inBatch_ = false;
    bool open_ = true;
};

}  // namespace pelora::server
