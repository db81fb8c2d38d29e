#pragma once
// Thin RAII over SQLite: a connection and prepared statements with bound parameters. Nothing
// here builds SQL from values; every value goes in through a bind call.

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelora::server {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, std::string_view sql);

    // Parameters are numbered from 1, as in SQLite.
    SqliteStatement& bind(int index, std::int64_t value);
    // Bound as a blob: the bytes are stored and compared exactly as given, whatever encoding.
    SqliteStatement& bindBytes(int index, std::string_view bytes);
    // Bound as text, for the server's own readable words (ledger reasons).
    SqliteStatement& bindText(int index, std::string_view text);

    // True while a row is available; false when done. Throws StoreError on failure.
    bool step();
    // Runs a statement that returns no rows; returns the SQLite result (SQLITE_DONE or a
    // constraint error) so callers can tell a duplicate from a failure.
    int execute();
    void reset();

    std::int64_t columnInt(int column) const;
    std::string columnBytes(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
    };
    sqlite3* db_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
};

// Runs fixed SQL text (schema statements); never called with outside input.
void executeFixedSql(sqlite3* db, const char* sql);

}  // namespace pelora::server
