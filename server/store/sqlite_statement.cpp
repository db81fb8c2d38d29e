/*
 * Wraps a prepared statement so that SQLite result codes become return values or StoreError. A
 * statement is bound, then run with step for rows or execute for writes, and needs reset before it
 * is bound again. executeFixedSql stands apart and runs whole scripts without parameters.
 */
#include "server/store/sqlite_statement.h"

namespace pelora::server {

namespace {

// Reads the connection's latest error, so it must be called before another SQLite call replaces
// the message.
[[noreturn]] void fail(sqlite3* db, const char* what) {
    throw StoreError(std::string(what) + ": " + sqlite3_errmsg(db));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
    sqlite3_stmt* raw = nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(raw);
        fail(db, "prepare");
    }
    statement_.reset(raw);
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_.get(), index, value) != SQLITE_OK) {
        fail(db_, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bindBytes(int index, std::string_view bytes) {
    // A zero-length blob still needs a non-null pointer, or SQLite binds NULL.
    static const char kEmpty = 0;
    const char* data = bytes.empty() ? &kEmpty : bytes.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away before the
    // statement runs.
    if (sqlite3_bind_blob64(statement_.get(), index, data, bytes.size(), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        fail(db_, "bind");
    }
    return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, std::string_view text) {
    if (sqlite3_bind_text64(statement_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK) {
        fail(db_, "bind");
    }
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(statement_.get());
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc == SQLITE_DONE) {
        return false;
    }
    fail(db_, "step");
}

int SqliteStatement::execute() {
    const int rc = sqlite3_step(statement_.get());
    // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE, 2067, masks to 19,
    // SQLITE_CONSTRAINT. Anything else throws, even a returned row.
    if (rc == SQLITE_DONE || (rc & 0xFF) == SQLITE_CONSTRAINT) {
        return rc & 0xFF;
    }
    fail(db_, "execute");
}

void SqliteStatement::reset() {
    sqlite3_reset(statement_.get());
    // sqlite3_reset keeps the bound values; without this they would carry over into the next use.
    sqlite3_clear_bindings(statement_.get());
}

std::int64_t SqliteStatement::columnInt(int column) const {
    return sqlite3_column_int64(statement_.get(), column);
}

std::string SqliteStatement::columnBytes(int column) const {
    const void* data = sqlite3_column_blob(statement_.get(), column);
    const int size = sqlite3_column_bytes(statement_.get(), column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL, so both come back as
    // an empty string.
    if (data == nullptr || size <= 0) {
        return {};
    }
    // Copied, because SQLite's pointer is good only until the next step or reset.
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

void executeFixedSql(sqlite3* db, const char* sql) {
    char* message = nullptr;
    // sqlite3_exec runs every statement in the text, which the schema scripts with several tables
    // need.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message != nullptr ? message : "unknown error";
        sqlite3_free(message);
        throw StoreError("schema: " + text);
    }
}

}  // namespace pelora::server
