#pragma once
// Prepared statements kept for the life of the connection, one per SQL text, so a query is
// parsed once however often it runs. The texts are the store's own constants; every outside
// value goes in through a bind call.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "server/store/sqlite_statement.h"

namespace pelora::server {

class StatementCache {
public:
    explicit StatementCache(sqlite3* db) : db_(db) {}

    // One use of a statement. The statement is reset when the use ends, so a query that was
    // not stepped to its end does not keep the database's read lock.
    class Use {
    public:
        explicit Use(SqliteStatement& statement) : statement_(&statement) {}
        ~Use() { statement_->reset(); }
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        SqliteStatement* operator->() const { return statement_; }
        SqliteStatement& operator*() const { return *statement_; }

    private:
        SqliteStatement* statement_;  // owned by the cache
    };

    // Prepares `sql` on first use. One use of a given text at a time: a second use of the same
    // text while the first is open would share its bindings.
    Use use(std::string_view sql);

    std::size_t size() const { return statements_.size(); }

private:
    sqlite3* db_;
    std::map<std::string, SqliteStatement, std::less<>> statements_;
};

}  // namespace pelora::server
