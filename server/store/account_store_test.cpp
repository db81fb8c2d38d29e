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

NewAccount newAccount(const std::string& id, const std::string& nick) {
    NewAccount account;
    account.loginId = id;
    account.nickname = nick;
    account.logonSecret = makeLogonSecret(id, "password");
    account.money = 123'456'789'012LL;
    account.silver = 5;
    account.cash = 7;
    return account;
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_mode & 0777;
}

TEST(AccountStore, CreatesThePrivateFileAndKeepsAccountsAcrossReopen) {
    TempDir dir;
    const auto path = dir.path() / "accounts.db";
    const mode_t oldMask = ::umask(0);  // even a permissive umask gives 0600
    {
        auto store = AccountStore::open(path);
        ::umask(oldMask);
        EXPECT_EQ(modeOf(path), 0600u);
        EXPECT_EQ(store->schemaVersion(), kSchemaVersion);
        ASSERT_EQ(store->createAccount(newAccount("alpha1", "alpha")),
                  CreateAccountResult::kCreated);
    }
    auto store = AccountStore::open(path);
    const auto account = store->findByLoginId("alpha1");
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->nickname, "alpha");
    EXPECT_EQ(account->logonSecret, "ALPHA1:PASSWORD");
    EXPECT_EQ(account->money, 123'456'789'012LL);
    EXPECT_EQ(account->silver, 5);
    EXPECT_EQ(account->cash, 7);
    EXPECT_GT(account->userId, 0u);
}

TEST(AccountStore, RefusesADatabaseOthersCanRead) {
    TempDir dir;
    const auto path = dir.path() / "accounts.db";
    AccountStore::open(path).reset();
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_THROW(AccountStore::open(path), StoreError);
    EXPECT_EQ(modeOf(path), 0644u);  // refused, not silently changed
}

TEST(AccountStore, RefusesASchemaNewerThanItKnows) {
    TempDir dir;
    const auto path = dir.path() / "accounts.db";
    AccountStore::open(path).reset();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
    EXPECT_THROW(AccountStore::open(path), StoreError);
}

TEST(AccountStore, MatchesIdsAndNicknamesLiterally) {
    TempDir dir;
    auto store = AccountStore::open(dir.path() / "accounts.db");
    const std::string tricky = "x' OR '1'='1\"; DROP TABLE accounts;--";
    ASSERT_EQ(store->createAccount(newAccount(tricky, "robert%")), CreateAccountResult::kCreated);
    ASSERT_EQ(store->createAccount(newAccount("abc_def", "plain")), CreateAccountResult::kCreated);

    const auto found = store->findByLoginId(tricky);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->loginId, tricky);
    // Quotes, LIKE wildcards and case are data, not syntax.
    for (const char* other : {"x", "x' OR '1'='1", "%", "abc%", "abc def", "abcXdef", "ABC_DEF"}) {
        EXPECT_FALSE(store->findByLoginId(other).has_value()) << other;
    }
    EXPECT_TRUE(store->findByLoginId("abc_def").has_value());
    EXPECT_TRUE(store->nicknameExists("robert%"));
    EXPECT_FALSE(store->nicknameExists("robert"));
    EXPECT_FALSE(store->nicknameExists("robertx"));
}

TEST(AccountStore, TellsWhichNameIsTaken) {
    TempDir dir;
    auto store = AccountStore::open(dir.path() / "accounts.db");
    ASSERT_EQ(store->createAccount(newAccount("alpha1", "alpha")), CreateAccountResult::kCreated);
    EXPECT_EQ(store->createAccount(newAccount("alpha1", "beta")),
              CreateAccountResult::kLoginIdTaken);
    EXPECT_EQ(store->createAccount(newAccount("beta01", "alpha")),
              CreateAccountResult::kNicknameTaken);
    EXPECT_FALSE(store->loginIdExists("beta01"));
}

// The house pays starting balances; it never takes money from a new player.
TEST(AccountStore, RefusesANegativeStartingBalanceAndCreatesNothing) {
    TempDir dir;
    auto store = AccountStore::open(dir.path() / "accounts.db");
    auto account = newAccount("alpha1", "alpha");
    account.silver = -5;
    EXPECT_THROW(store->createAccount(account), StoreError);
    EXPECT_FALSE(store->loginIdExists("alpha1"));
    EXPECT_EQ(store->ledger().balance(LedgerAccount::house(BalanceKind::Money)), 0);
}

}  // namespace
}  // namespace pelora::server
