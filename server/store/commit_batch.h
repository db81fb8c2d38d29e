#pragma once
// The movements of one turn of the server's loop, committed together: one sync of the log for
// every table that moved money in the turn, where each movement used to sync on its own. The
// server sends nothing to any peer while the turn's transaction is open (the sessions ask it to
// commit first), so a player never hears of a movement that a crash could still take back.

#include <sqlite3.h>

#include <functional>

namespace pelora::server {

class CommitBatch {
public:
    explicit CommitBatch(sqlite3* db) : db_(db) {}
    CommitBatch(const CommitBatch&) = delete;
    CommitBatch& operator=(const CommitBatch&) = delete;

    // From now on the transactions of a turn join one. `commitLater` is called when a turn's
    // transaction begins; it must see that commit() runs before the turn's news goes out and
    // at the latest when the turn ends.
    void enable(std::function<void()> commitLater);
    bool enabled() const { return static_cast<bool>(commitLater_); }
    // True while the turn's transaction holds movements not yet committed.
    bool pending() const { return open_; }

    // Begins the turn's transaction unless it is open (BEGIN IMMEDIATE: the write lock).
    void join();
    // Commits the turn's transaction, when one is open. Throws StoreError when the commit
    // fails or the database already rolled the transaction back (a full disk, an I/O error):
    // every movement of the turn is then gone, and none of them was ever reported.
    void commit();

private:
    sqlite3* db_;
    std::function<void()> commitLater_;
    bool open_ = false;
};

}  // namespace pelora::server
