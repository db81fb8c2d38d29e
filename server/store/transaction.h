#pragma once
// One SQLite write transaction, rolled back unless committed. It takes the write lock when it
// begins (BEGIN IMMEDIATE), so what it reads cannot change before it writes.

#include <sqlite3.h>

namespace pelora::server {

class Transaction {
public:
    // Throws StoreError when the lock cannot be had.
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws StoreError when the commit fails; the transaction is then rolled back.
    void commit();

private:
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace pelora::server
