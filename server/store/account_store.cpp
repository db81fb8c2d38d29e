#include "server/store/account_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace pelora::server {

namespace {

constexpr int kSchemaVersion = 1;

// Each entry moves the schema from version (index) to version (index + 1).
const char* const kMigrations[] = {
    R"sql(
CREATE TABLE accounts (
    user_id       INTEGER PRIMARY KEY AUTOINCREMENT,
    login_id      BLOB    NOT NULL UNIQUE,
    nickname      BLOB    NOT NULL UNIQUE,
    logon_secret  BLOB    NOT NULL,
    phone         BLOB    NOT NULL DEFAULT x'',
    money         INTEGER NOT NULL DEFAULT 0,
    silver        INTEGER NOT NULL DEFAULT 0,
    cash          INTEGER NOT NULL DEFAULT 0,
    safe_balance  INTEGER NOT NULL DEFAULT 0,
    premium_level INTEGER NOT NULL DEFAULT 0,
    premium_until INTEGER NOT NULL DEFAULT 0,
    avatar_kind   INTEGER NOT NULL DEFAULT 0,
    avatar_index  INTEGER NOT NULL DEFAULT 0,
    created_at    INTEGER NOT NULL
);
)sql",
};
static_assert(std::size(kMigrations) == kSchemaVersion);

std::string describeErrno(const std::filesystem::path& path, const char* what) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// The file must exist, be ours to read, and be closed to everyone else before SQLite opens it.
void prepareDatabaseFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (errno != EEXIST) {
        throw StoreError(describeErrno(path, "cannot create"));
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw StoreError(describeErrno(path, "cannot inspect"));
    }
    if (!S_ISREG(info.st_mode)) {
        throw StoreError("not a regular file: " + path.string());
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw StoreError("refusing " + path.string() +
                         ": the accounts database must not be accessible to group or others "
                         "(chmod 600 it)");
    }
}

const char* const kAccountColumns =
    "user_id, login_id, nickname, logon_secret, money, silver, cash, safe_balance, "
    "premium_level, premium_until, avatar_kind, avatar_index";

Account readAccount(const SqliteStatement& row) {
    Account account;
    account.userId = static_cast<std::uint32_t>(row.columnInt(0));
    account.loginId = row.columnBytes(1);
    account.nickname = row.columnBytes(2);
    account.logonSecret = row.columnBytes(3);
    account.money = row.columnInt(4);
    account.silver = row.columnInt(5);
    account.cash = row.columnInt(6);
    account.safeBalance = row.columnInt(7);
    account.premiumLevel = static_cast<std::int32_t>(row.columnInt(8));
    account.premiumUntil = row.columnInt(9);
    account.avatarKind = static_cast<std::int32_t>(row.columnInt(10));
    account.avatarIndex = static_cast<std::int32_t>(row.columnInt(11));
    return account;
}

}  // namespace

std::unique_ptr<AccountStore> AccountStore::open(const std::filesystem::path& path) {
    prepareDatabaseFile(path);
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        throw StoreError("cannot open " + path.string() + ": " +
                         (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 5000);
    std::unique_ptr<AccountStore> store(new AccountStore(std::move(db)));
    store->migrate();
    return store;
}

AccountStore::AccountStore(SqliteHandle db) : db_(std::move(db)) {}

int AccountStore::schemaVersion() {
    SqliteStatement query(db_.get(), "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.columnInt(0)) : 0;
}

void AccountStore::migrate() {
    executeFixedSql(db_.get(), "BEGIN IMMEDIATE");
    try {
        const int version = schemaVersion();
        if (version > kSchemaVersion) {
            throw StoreError("the accounts database has schema version " + std::to_string(version) +
                             ", newer than this server knows (" + std::to_string(kSchemaVersion) +
                             ")");
        }
        for (int v = version; v < kSchemaVersion; ++v) {
            executeFixedSql(db_.get(), kMigrations[v]);
        }
        if (version != kSchemaVersion) {
            // PRAGMA takes no bound parameters; the value is our own constant.
            executeFixedSql(db_.get(),
                            ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
        }
        executeFixedSql(db_.get(), "COMMIT");
    } catch (...) {
        sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<Account> AccountStore::findByLoginId(std::string_view loginId) {
    SqliteStatement query(
        db_.get(), std::string("SELECT ") + kAccountColumns + " FROM accounts WHERE login_id = ?1");
    query.bindBytes(1, loginId);
    if (!query.step()) {
        return std::nullopt;
    }
    return readAccount(query);
}

bool AccountStore::loginIdExists(std::string_view loginId) {
    SqliteStatement query(db_.get(), "SELECT 1 FROM accounts WHERE login_id = ?1");
    query.bindBytes(1, loginId);
    return query.step();
}

bool AccountStore::nicknameExists(std::string_view nickname) {
    SqliteStatement query(db_.get(), "SELECT 1 FROM accounts WHERE nickname = ?1");
    query.bindBytes(1, nickname);
    return query.step();
}

CreateAccountResult AccountStore::createAccount(const NewAccount& account) {
    if (loginIdExists(account.loginId)) {
        return CreateAccountResult::kLoginIdTaken;
    }
    if (nicknameExists(account.nickname)) {
        return CreateAccountResult::kNicknameTaken;
    }
    SqliteStatement insert(db_.get(),
                           "INSERT INTO accounts (login_id, nickname, logon_secret, phone, money, "
                           "silver, cash, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.bindBytes(1, account.loginId)
        .bindBytes(2, account.nickname)
        .bindBytes(3, account.logonSecret)
        .bindBytes(4, account.phone)
        .bind(5, account.money)
        .bind(6, account.silver)
        .bind(7, account.cash)
        .bind(8, static_cast<std::int64_t>(std::time(nullptr)));
    if (insert.execute() == SQLITE_CONSTRAINT) {
        // Another writer (an "account add" next to a running server) got there first.
        return loginIdExists(account.loginId) ? CreateAccountResult::kLoginIdTaken
                                              : CreateAccountResult::kNicknameTaken;
    }
    return CreateAccountResult::kCreated;
}

}  // namespace pelora::server
