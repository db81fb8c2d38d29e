/*
 * Runs the account store against database files in temporary directories, and once in memory.
 * Closing a store and opening the same path again shows what really reached the file. Refusals are
 * checked by the exception and also by what is left behind: the file's mode, a link's target that
 * was not created, an account that does not exist. Most accounts come from one helper, so tests
 * differ only in the names or the field they change.
 */
#include "server/store/account_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include "server/logon_proof.h"
#include "server/store/schema.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using testing::TempDir;

// The three balances differ from one another, so columns read in the wrong order would show up in
// a comparison.
NewAccount newAccount(const std::string& id, const std::string& nick) {
    NewAccount account;
    account.loginId = id;
    account.nickname = nick;
    account.logonSecret = makeLogonSecret(id, "password");
    // More than 32 bits can hold (4,294,967,295), so a narrowed balance would fail the tests.
    account.money = 123'456'789'012LL;
    account.silver = 5;
    account.cash = 7;
    return account;
}

// The mask drops the file-type bits: a regular file's 0100600 becomes 0600. stat follows links, so
// this gives the mode of the file reached.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(AccountStore, CreatesThePrivateFileAndKeepsAccountsAcrossReopen) {
    TempDir dir;
    const auto path = dir.path() / "accounts.db";
    // The umask belongs to the whole process, so it is put back as soon as the file has been
    // created.
    const mode_t oldMask = ::umask(0);  // even a permissive umask gives 0600
    {
        auto store = AccountStore::open(path);
        ::umask(oldMask);
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(store->schemaVersion(), kSchemaVersion);
        ASSERT_EQ(store->createAccount(newAccount("alpha1", "alpha")),
                  CreateAccountResult::kCreated);
    }
    // The block above has closed the first store, so these values come from the file.
    auto store = AccountStore::open(path);
    const auto account = store->findByLoginId("alpha1");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->nickname, "alpha");
    // The helper passed "alpha1" and "password"; both halves come back in upper case.
    EXPECT_EQ(account->logonSecret, "ALPHA1:PASSWORD");
    EXPECT_EQ(account->money, 123'456'789'012LL);
    EXPECT_EQ(account->silver, 5);
    EXPECT_EQ(account->cash, 7);
    // A default Account has ID 0, so a positive value shows that the column was read.
    EXPECT_GT(account->userId, 0u);
}

TEST(AccountStore, RefusesADatabaseOthersCanRead) {
    TempDir dir;
    const auto path = dir.path() / "accounts.db";
    // The temporary store is closed at once, leaving a valid private file whose mode is then the
    // only thing wrong with it.
    AccountStore::open(path).reset();
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_THROW(AccountStore::open(path), StoreError);
    EXPECT_EQ(modeOf(path), 0644u);  // refused, not silently changed
}

// A link in place of the file is refused even when the file it reaches is a private 0600 one,
// and the message says why; the file itself is left alone.
TEST(AccountStore, RefusesALinkInPlaceOfTheDatabase) {
    // One way to put a link at the path, with the part of the message that must explain the
    // refusal. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* name;
        void (*link)(const std::filesystem::path& real, const std::filesystem::path& path);
        const char* says;
    };
    const Case cases[] = {
        {"symbolic link",
         [](const auto& real, const auto& path) { std::filesystem::create_symlink(real, path); },
         "must not be a symbolic link"},
        {"dangling symbolic link",
         [](const auto&, const auto& path) {
             // The target does not exist, so an open that followed the link would create it; the
             // check at the end of the loop looks for that file.
             std::filesystem::create_symlink(path.parent_path() / "nowhere.db", path);
         },
         "must not be a symbolic link"},
        {"hard link",
         [](const auto& real, const auto& path) { std::filesystem::create_hard_link(real, path); },
         "other hard links"},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so one case's link cannot disturb the next.
        TempDir dir;
        const auto real = dir.path() / "real.db";
        AccountStore::open(real).reset();
        ASSERT_EQ(modeOf(real), 0600u);
        const auto path = dir.path() / "accounts.db";
        c.link(real, path);
        // EXPECT_THROW would not show the message, so the exception is caught by hand. ADD_FAILURE
        // records a wrong acceptance and lets the remaining cases run.
        try {
            AccountStore::open(path);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos)
                << c.name << ": " << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "nowhere.db")) << c.name;
    }
}

// Only the file's own name is judged: a directory on the way may be a link (as /var/run is to
// /run on many systems).
TEST(AccountStore, AcceptsADatabaseInALinkedDirectory) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "real");
    std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "linked");
    const auto path = dir.path() / "linked" / "accounts.db";
    for (int opening = 0; opening < 2; ++opening) {  // created, then reopened
        auto store = AccountStore::open(path);
        EXPECT_EQ(store->schemaVersion(), kSchemaVersion);
    }
    // Looking through the real directory shows that the file was created behind the link, with the
    // private mode.
    EXPECT_EQ(modeOf(dir.path() / "real" / "accounts.db"), 0600u);
}

TEST(AccountStore, KeepsALockOutUntilTheOperatorLiftsIt) {
    TempDir dir;
    const auto path = dir.path() / "accounts.db";
    {
        auto store = AccountStore::open(path);
        ASSERT_EQ(store->createAccount(newAccount("alpha1", "alpha")),
                  CreateAccountResult::kCreated);
        // The second account shows that the lock-out touches only the row it was meant for.
        ASSERT_EQ(store->createAccount(newAccount("beta01", "beta")),
                  CreateAccountResult::kCreated);
        const auto alpha = store->findByLoginId("alpha1");
        // createAccount does not mention locked_until, so the 0 comes from the column's default in
        // the schema.
        EXPECT_EQ(alpha->lockedUntil, 0);
        store->setLockedUntil(alpha->userId, 1'900'000'000);
    }
    auto store = AccountStore::open(path);
    EXPECT_EQ(store->findByLoginId("alpha1")->lockedUntil, 1'900'000'000);
    EXPECT_EQ(store->findByLoginId("beta01")->lockedUntil, 0);
    EXPECT_TRUE(store->unlock("alpha1"));
    EXPECT_EQ(store->findByLoginId("alpha1")->lockedUntil, 0);
    // IDs are compared with case, so "ALPHA1" matches no row and unlock reports false.
    EXPECT_FALSE(store->unlock("ALPHA1"));
}

TEST(AccountStore, RefusesASchemaNewerThanItKnows) {
    TempDir dir;
    const auto path = dir.path() / "accounts.db";
    AccountStore::open(path).reset();
    sqlite3* raw = nullptr;
    // A plain connection sets the version behind the store's back, after the store has closed the
    // file, to a number above the one this code knows.
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_THROW(AccountStore::open(path), StoreError);
}

TEST(AccountStore, MatchesIdsAndNicknamesLiterally) {
    TempDir dir;
    auto store = AccountStore::open(dir.path() / "accounts.db");
    // Pasted into SQL text, the quotes would end the string and the rest would run as SQL. As a
    // bound value it is stored and found again byte for byte.
    const std::string tricky = "x' OR '1'='1\"; DROP TABLE accounts;--";
    ASSERT_EQ(store->createAccount(newAccount(tricky, "robert%")), CreateAccountResult::kCreated);
    ASSERT_EQ(store->createAccount(newAccount("abc_def", "plain")), CreateAccountResult::kCreated);

    const auto found = store->findByLoginId(tricky);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->loginId, tricky);
    // Quotes, LIKE wildcards and case are data, not syntax.
    for (const char* other : {"x", "x' OR '1'='1", "%", "abc%", "abc def", "abcXdef", "ABC_DEF"}) {
        // Under LIKE, "abc%" would match "abc_def", and the stored "_" used as a pattern would
        // match "abcXdef". The lookup uses equality, so neither finds it.
        EXPECT_FALSE(store->findByLoginId(other).has_value()) << other;
    }
    EXPECT_TRUE(store->findByLoginId("abc_def").has_value());
    EXPECT_TRUE(store->nicknameExists("robert%"));
    EXPECT_FALSE(store->nicknameExists("robert"));
    // If the stored "robert%" were taken as a pattern, it would match this name.
    EXPECT_FALSE(store->nicknameExists("robertx"));
}

TEST(AccountStore, TellsWhichNameIsTaken) {
    TempDir dir;
    auto store = AccountStore::open(dir.path() / "accounts.db");
    ASSERT_EQ(store->createAccount(newAccount("alpha1", "alpha")), CreateAccountResult::kCreated);
    // Each attempt repeats just one of the two names, so the result can have only one cause.
    EXPECT_EQ(store->createAccount(newAccount("alpha1", "beta")),
              CreateAccountResult::kLoginIdTaken);
    EXPECT_EQ(store->createAccount(newAccount("beta01", "alpha")),
              CreateAccountResult::kNicknameTaken);
    // The refused attempt with this ID left no row behind.
    EXPECT_FALSE(store->loginIdExists("beta01"));
}

// The house pays starting balances; it never takes money from a new player.
TEST(AccountStore, RefusesANegativeStartingBalanceAndCreatesNothing) {
    TempDir dir;
    auto store = AccountStore::open(dir.path() / "accounts.db");
    auto account = newAccount("alpha1", "alpha");
    // Money comes before silver in the store's list and is valid here, so the house's untouched
    // balance below shows that all amounts are checked before the first is paid.
    account.silver = -5;
    EXPECT_THROW(store->createAccount(account), StoreError);
    EXPECT_FALSE(store->loginIdExists("alpha1"));
    EXPECT_EQ(store->ledger().balance(LedgerAccount::house(BalanceKind::Money)), 0);
}

// The in-memory store is the file's schema and ledger without the file: accounts, the house's
// starting payments and updates behave as they do in a file, and two stores share nothing.
TEST(AccountStore, InMemoryStoreKeepsAccountsOfItsOwn) {
    auto store = AccountStore::openInMemory();
    auto other = AccountStore::openInMemory();
    EXPECT_EQ(store->schemaVersion(), kSchemaVersion);
    ASSERT_EQ(store->createAccount(newAccount("alpha1", "alpha")), CreateAccountResult::kCreated);
    EXPECT_EQ(store->createAccount(newAccount("alpha1", "other")),
              CreateAccountResult::kLoginIdTaken);
    const auto account = store->findByLoginId("alpha1");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->money, 123'456'789'012LL);
    // The house's balance mirrors the payment: the player's 123,456,789,012 is its negative.
    EXPECT_EQ(store->ledger().balance(LedgerAccount::house(BalanceKind::Money)),
              -123'456'789'012LL);
    // The same ID was created in the first store only, so finding it here would mean a shared
    // database.
    EXPECT_FALSE(other->loginIdExists("alpha1"));

    store->setLockedUntil(account->userId, 99);
    EXPECT_EQ(store->findByLoginId("alpha1")->lockedUntil, 99);
    EXPECT_TRUE(store->unlock("alpha1"));
    EXPECT_EQ(store->findByLoginId("alpha1")->lockedUntil, 0);
}

}  // namespace
}  // namespace pelora::server
