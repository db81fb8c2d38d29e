// The turn's transaction on a bare connection: transactions nest in it as savepoints, and a
// turn the database threw away on its own is never taken for committed.

#include "server/store/commit_batch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "server/store/sqlite_statement.h"
#include "server/store/transaction.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

sqlite3* openMoves(const std::filesystem::path& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    executeFixedSql(db, "PRAGMA journal_mode = WAL");
    executeFixedSql(db, "CREATE TABLE moves (amount INTEGER NOT NULL)");
    return db;
}

class CommitBatchTest : public ::testing::Test {
protected:
    CommitBatchTest() {
        batch_.enable([this] { ++turnsBegun_; });
    }
    ~CommitBatchTest() override { sqlite3_close(db_); }

    void insert(int amount) {
        executeFixedSql(db_, ("INSERT INTO moves VALUES (" + std::to_string(amount) + ")").c_str());
    }
    // The sum as a second connection sees it: what is on disk.
    std::int64_t durableSum() {
        sqlite3* other = nullptr;
        EXPECT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
        sqlite3_stmt* query = nullptr;
        sqlite3_prepare_v2(other, "SELECT COALESCE(SUM(amount), 0) FROM moves", -1, &query,
                           nullptr);
        EXPECT_EQ(sqlite3_step(query), SQLITE_ROW);
        const std::int64_t sum = sqlite3_column_int64(query, 0);
        sqlite3_finalize(query);
        sqlite3_close(other);
        return sum;
    }

    testing::TempDir dir_;
    std::filesystem::path path_ = dir_.path() / "batch.db";
    sqlite3* db_ = openMoves(path_);
    CommitBatch batch_{db_};
    int turnsBegun_ = 0;
};

TEST_F(CommitBatchTest, TransactionsOfATurnStandOrFallAloneAndLandTogether) {
    {
        Transaction kept(db_, &batch_);
        insert(5);
        kept.commit();
    }
    {
        Transaction refused(db_, &batch_);
        insert(1000);
    }  // rolled back: only its own insert goes
    {
        Transaction kept(db_, &batch_);
        insert(7);
        kept.commit();
    }
    EXPECT_EQ(turnsBegun_, 1);
    EXPECT_TRUE(batch_.pending());
    EXPECT_EQ(durableSum(), 0);
    batch_.commit();
    EXPECT_EQ(durableSum(), 12);
    batch_.commit();  // nothing open: nothing to do
    EXPECT_EQ(durableSum(), 12);
}

TEST_F(CommitBatchTest, ATurnTheDatabaseRolledBackFailsItsCommit) {
    {
        Transaction kept(db_, &batch_);
        insert(5);
        kept.commit();
    }
    // What SQLite does by itself after a full disk or an I/O error.
    executeFixedSql(db_, "ROLLBACK");
    EXPECT_THROW(batch_.commit(), StoreError);
    EXPECT_FALSE(batch_.pending());
    EXPECT_EQ(durableSum(), 0);

    // Off again: each transaction commits on its own.
    batch_.enable({});
    Transaction alone(db_, &batch_);
    insert(3);
    alone.commit();
    EXPECT_EQ(durableSum(), 3);
}

}  // namespace
}  // namespace pelora::server
