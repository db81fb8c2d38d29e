/*
 * Opens the SQLite accounts database, in a file or in memory, and reads and writes its accounts
 * table. Opening a file follows a fixed order: check the path, open it, check the path again, set
 * the connection up, build the store, then upgrade the schema. The lookups share one column list
 * and one row reader, whose positions must agree. Balances are only read here; starting amounts go
 * through the ledger. The ledger, mail, deposit and receipt stores use this store's connection and
 * statement cache, so one Transaction can cover work done through several of them.
 */
#include "server/store/account_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/store/schema.h"
#include "server/store/transaction.h"

namespace pelora::server {

namespace {

// Reads errno, so it has to be called straight after the failed call, before another library call
// can overwrite it.
std::string describeErrno(const std::filesystem::path& path, const char* what) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

// What a path names: the same device and inode before and after SQLite opens it.
struct FileIdentity {
    // An inode number is unique only within one filesystem, so the device is needed to tell two
    // files apart.
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Judges the name itself (lstat): a link is refused even when the file it leads to is private,
// since whoever can change the link chooses what the server opens. Directories on the way may
// be links; they are the operator's.
FileIdentity checkDatabaseFile(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        throw StoreError(describeErrno(path, "cannot inspect"));
    }
    // A link would also fail the regular-file test below; testing it first gives the operator the
    // more useful message.
    if (S_ISLNK(info.st_mode)) {
        throw StoreError("refusing " + path.string() +
                         ": the accounts database must not be a symbolic link (give the real "
                         "file's path)");
    }
    if (!S_ISREG(info.st_mode)) {
        throw StoreError("not a regular file: " + path.string());
    }
    // SQLite names its log after the path it was given, so a database opened under two names would
    // get two logs that know nothing of each other.
    if (info.st_nlink > 1) {
        throw StoreError("refusing " + path.string() +
                         ": the accounts database has other hard links (it must have one name)");
    }
    // Only the group and other bits count: 0640 leaves 0040 and is refused, 0600 leaves 0 and
    // passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        throw StoreError("refusing " + path.string() +
                         ": the accounts database must not be accessible to group or others "
                         "(chmod 600 it)");
    }
    return {info.st_dev, info.st_ino};
}

// The file must exist, be ours to read, and be closed to everyone else before SQLite opens it.
FileIdentity prepareDatabaseFile(const std::filesystem::path& path) {
    // O_EXCL makes this all or nothing: either a new, empty file appears with mode 0600, which the
    // umask can narrow but not widen, or the call fails with EEXIST. A dangling link also gives
    // EEXIST, so its target is not created. SQLite takes an empty file as an empty database.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    } else if (errno != EEXIST) {
        // EEXIST is the usual case of a database made earlier and is left to the check below;
        // other errors end the opening.
        throw StoreError(describeErrno(path, "cannot create"));
    }
    return checkDatabaseFile(path);
}

// The order here is the contract with readAccount, which reads by position. The literal ends in a
// space so that a WHERE clause can follow it directly.
#define PELORA_ACCOUNT_COLUMNS                                                              \
    "SELECT user_id, login_id, nickname, logon_secret, money, silver, cash, safe_balance, " \
    "premium_level, premium_until, avatar_kind, avatar_index, locked_until FROM accounts "
constexpr const char* kFindByLoginId = PELORA_ACCOUNT_COLUMNS "WHERE login_id = ?1";
constexpr const char* kFindByUserId = PELORA_ACCOUNT_COLUMNS "WHERE user_id = ?1";
constexpr const char* kFindByNickname = PELORA_ACCOUNT_COLUMNS "WHERE nickname = ?1";
#undef PELORA_ACCOUNT_COLUMNS

// Needs a statement that stands on a row of one of the three queries above. A column added in the
// middle of the list shifts every index after it.
Account readAccount(const SqliteStatement& row) {
    Account account;
    // SQLite integers have 64 bits, so an ID must fit in 32 to come back unchanged.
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
    account.lockedUntil = row.columnInt(12);
    return account;
}

}  // namespace

std::unique_ptr<AccountStore> AccountStore::open(const std::filesystem::path& path,
                                                 const Clock& clock) {
    const FileIdentity checked = prepareDatabaseFile(path);
    sqlite3* raw = nullptr;
    // SQLITE_OPEN_CREATE is left out on purpose: if the file vanishes after the check, the open
    // fails instead of making a new file with SQLite's default mode.
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
    // SQLite can hand back a connection even when the open fails, so the handle takes it before
    // the result is looked at.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        throw StoreError("cannot open " + path.string() + ": " +
                         (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
    }
    // Nothing is read or written yet: a name swapped for a link (or another file) between the
    // check and the open is refused here.
    if (checkDatabaseFile(path) != checked) {
        throw StoreError("refusing " + path.string() + ": the file changed while it was opened");
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 5000);
    // Write-ahead logging: a commit is one append and one sync of the log, where the rollback
    // journal made, synced and deleted a file for every movement; readers no longer lock the
    // file. Every commit is still synced before it returns (FULL), so no committed movement is
    // lost to a power cut.
    executeFixedSql(db.get(), "PRAGMA journal_mode = WAL");
    // The file remembers its WAL mode, but this setting belongs to the connection and must be made
    // at each opening.
    executeFixedSql(db.get(), "PRAGMA synchronous = FULL");
    std::unique_ptr<AccountStore> store(new AccountStore(std::move(db), clock));
    // The upgrade takes the store's ledger, so the store has to be built first. If it throws, the
    // unique_ptr destroys the store and with it the connection.
    upgradeSchema(store->db_.get(), store->ledger_);
    return store;
}

// No path checks, busy timeout or log settings: a ":memory:" database is visible to its own
// connection alone and has no file to sync.
std::unique_ptr<AccountStore> AccountStore::openInMemory(const Clock& clock) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) {
        throw StoreError(std::string("cannot open an in-memory database: ") +
                         (raw != nullptr ? sqlite3_errmsg(raw) : "out of memory"));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    std::unique_ptr<AccountStore> store(new AccountStore(std::move(db), clock));
    upgradeSchema(store->db_.get(), store->ledger_);
    return store;
}

// Members are built in the order the class declares them, so db_ must stay first: the others are
// given its pointer. Destruction runs the other way, and the connection outlives the stores and
// the cached statements.
AccountStore::AccountStore(SqliteHandle db, const Clock& clock)
    : db_(std::move(db)),
      clock_(clock),
      batch_(db_.get()),
      statements_(db_.get()),
      ledger_(db_.get(), statements_, clock, &batch_),
      mail_(db_.get(), statements_, clock),
      deposits_(db_.get(), statements_, clock),
      receipts_(db_.get(), statements_, clock) {}

int AccountStore::schemaVersion() {
    return readSchemaVersion(db_.get());
}

std::optional<Account> AccountStore::findByLoginId(std::string_view loginId) {
    auto query = statements_.use(kFindByLoginId);
    query->bindBytes(1, loginId);
    if (!query->step()) {
        return std::nullopt;
    }
    // The fields are copied into the Account while the statement still stands on its row, so the
    // result stays valid after the statement is used again.
    return readAccount(*query);
}

std::optional<Account> AccountStore::findByUserId(std::uint32_t userId) {
    auto query = statements_.use(kFindByUserId);
    // Widening keeps a large ID positive: 3,000,000,000 would turn negative as a signed 32-bit
    // value.
    query->bind(1, static_cast<std::int64_t>(userId));
    if (!query->step()) {
        return std::nullopt;
    }
    return readAccount(*query);
}

std::optional<Account> AccountStore::findByNickname(std::string_view nickname) {
    auto query = statements_.use(kFindByNickname);
    query->bindBytes(1, nickname);
    if (!query->step()) {
        return std::nullopt;
    }
    return readAccount(*query);
}

// The Transaction is not used in the body; asking for it makes the caller hold one. A throw from
// here passes the caller's commit, so its other changes are undone as well.
void AccountStore::setPremium(Transaction&, std::uint32_t userId, std::int32_t level,
                              std::int64_t untilUnixSeconds) {
    auto update = statements_.use(
        "UPDATE accounts SET premium_level = ?1, premium_until = ?2 WHERE user_id = ?3");
    update->bind(1, level).bind(2, untilUnixSeconds).bind(3, static_cast<std::int64_t>(userId));
    // An UPDATE that matches no row still ends in SQLITE_DONE, so the count is what exposes an
    // unknown userId. SQLite counts matched rows, so writing the same values again still gives 1.
    if (update->execute() != SQLITE_DONE || sqlite3_changes(db_.get()) != 1) {
        throw StoreError("the membership could not be written");
    }
}

// Kind and index change in one statement, so an index of a built-in picture is not left beside the
// kind of an uploaded photo.
void AccountStore::setBuiltInAvatar(Transaction&, std::uint32_t userId, std::int32_t index) {
    auto update = statements_.use(
        "UPDATE accounts SET avatar_kind = 0, avatar_index = ?1 WHERE user_id = ?2");
    update->bind(1, index).bind(2, static_cast<std::int64_t>(userId));
    if (update->execute() != SQLITE_DONE || sqlite3_changes(db_.get()) != 1) {
        throw StoreError("the avatar could not be written");
    }
}

bool AccountStore::loginIdExists(std::string_view loginId) {
    auto query = statements_.use("SELECT 1 FROM accounts WHERE login_id = ?1");
    query->bindBytes(1, loginId);
    return query->step();
}

bool AccountStore::nicknameExists(std::string_view nickname) {
    auto query = statements_.use("SELECT 1 FROM accounts WHERE nickname = ?1");
    query->bindBytes(1, nickname);
    return query->step();
}

// Takes no Transaction: it commits by itself unless one is already open on the connection. An
// unknown userId changes nothing and raises no error.
void AccountStore::setLockedUntil(std::uint32_t userId, std::int64_t untilUnixSeconds) {
    auto update = statements_.use("UPDATE accounts SET locked_until = ?1 WHERE user_id = ?2");
    update->bind(1, untilUnixSeconds).bind(2, static_cast<std::int64_t>(userId));
    if (update->execute() != SQLITE_DONE) {
        throw StoreError("the lock-out could not be written");
    }
}

bool AccountStore::unlock(std::string_view loginId) {
    auto update = statements_.use("UPDATE accounts SET locked_until = 0 WHERE login_id = ?1");
    update->bindBytes(1, loginId);
    if (update->execute() != SQLITE_DONE) {
        throw StoreError("the lock-out could not be lifted");
    }
    // The count covers matched rows, so an account that was not locked also gives true.
    return sqlite3_changes(db_.get()) > 0;
}

// Works in the order refuse, check names, insert, pay, commit. Leaving before the commit, by
// return or by throw, undoes whatever was written.
CreateAccountResult AccountStore::createAccount(const NewAccount& account) {
    const std::pair<BalanceKind, std::int64_t> starting[] = {
        {BalanceKind::Money, account.money},
        {BalanceKind::Silver, account.silver},
        {BalanceKind::Cash, account.cash},
    };
    // Runs before the transaction begins, so a bad amount costs no lock and writes nothing.
    for (const auto& [kind, amount] : starting) {
        if (amount < 0) {
            throw StoreError("a starting balance cannot be negative");
        }
    }
    // The write lock is held from the name checks to the commit, so no other writer (an
    // "account add" next to a running server) can take a name in between.
    Transaction open(db_.get(), &batch_);
    // The login ID is tested first, so when both names are taken the caller hears about the login
    // ID.
    if (loginIdExists(account.loginId)) {
        return CreateAccountResult::kLoginIdTaken;
    }
    if (nicknameExists(account.nickname)) {
        return CreateAccountResult::kNicknameTaken;
    }
    std::uint32_t userId = 0;
    {
        // The new row is inserted without its balances; the transfers below bring them in, so the
        // ledger accounts for the whole amount.
        auto insert = statements_.use(
            "INSERT INTO accounts (login_id, nickname, logon_secret, phone, created_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5)");
        insert->bindBytes(1, account.loginId)
            .bindBytes(2, account.nickname)
            .bindBytes(3, account.logonSecret)
            .bindBytes(4, account.phone)
            .bind(5, unixSeconds(clock_));
        if (insert->execute() != SQLITE_DONE) {
            throw StoreError("the account could not be inserted");
        }
        // SQLite keeps one last row ID per connection, so it must be read before the ledger
        // inserts rows of its own.
        userId = static_cast<std::uint32_t>(sqlite3_last_insert_rowid(db_.get()));
    }
    for (const auto& [kind, amount] : starting) {
        // A zero amount makes no ledger movement: with money 100, silver 0 and cash 7, two
        // transfers are made.
        if (amount == 0) {
            continue;
        }
        // The house may go below zero: paying 100 to the first player leaves the house at -100.
        const auto paid =
            ledger_.transfer(open, {LedgerAccount::house(kind), LedgerAccount::player(userId, kind),
                                    amount, account.startingBalanceReason});
        // Throwing here also takes back the account row and the transfers already made, so no
        // half-paid account remains.
        if (!paid.done()) {
            throw StoreError(std::string("a starting balance was refused: ") +
                             transferStatusName(paid.status));
        }
    }
    // When the turn's batch is enabled, this only keeps the work in the turn's transaction; it
    // reaches the disk when the batch commits.
    open.commit();
    return CreateAccountResult::kCreated;
}

}  // namespace pelora::server
