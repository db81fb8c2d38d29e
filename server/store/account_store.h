#pragma once
// The accounts database (SQLite). The file holds password equivalents, so it is created with
// mode 0600 and an existing file that others can read is refused. Balances change only through
// the ledger.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "server/core/clock.h"
#include "server/store/account.h"
#include "server/store/deposit_store.h"
#include "server/store/ledger.h"
#include "server/store/mail_store.h"
#include "server/store/receipt_store.h"
#include "server/store/sqlite_statement.h"
#include "server/store/statement_cache.h"

namespace pelora::server {

enum class CreateAccountResult { kCreated, kLoginIdTaken, kNicknameTaken };

class AccountStore {
public:
    // Creates the file (0600) when it does not exist and brings the schema up to date.
    // Throws StoreError when the file cannot be used. `clock` stamps ledger rows and sign-ups
    // and must outlive the store.
    static std::unique_ptr<AccountStore> open(const std::filesystem::path& path,
                                              const Clock& clock = systemClock());
    // A database of this process's own that lives as long as the store, with the same schema,
    // statements and ledger as a file's: for the fuzz target, which serves millions of inputs
    // and has no use for a file's locks, reads and syncs.
    static std::unique_ptr<AccountStore> openInMemory(const Clock& clock = systemClock());

    std::optional<Account> findByLoginId(std::string_view loginId);
    std::optional<Account> findByUserId(std::uint32_t userId);
    bool loginIdExists(std::string_view loginId);
    bool nicknameExists(std::string_view nickname);
    // The account and its starting balances (paid by the house) in one transaction. Throws
    // StoreError for a negative starting balance.
    CreateAccountResult createAccount(const NewAccount& account);

    // Holds the account's logons back until `untilUnixSeconds` (0 lifts the lock-out).
    void setLockedUntil(std::uint32_t userId, std::int64_t untilUnixSeconds);
    // The operator's unlock; false when no account has that ID.
    bool unlock(std::string_view loginId);

    Ledger& ledger() { return ledger_; }
    MailStore& mail() { return mail_; }
    DepositStore& deposits() { return deposits_; }
    ReceiptStore& receipts() { return receipts_; }
    int schemaVersion();
    // The turn's transaction: off until the server enables it.
    CommitBatch& batch() { return batch_; }

    std::optional<Account> findByNickname(std::string_view nickname);
    // A write transaction for movements and records that stand or fall together.
    Transaction transaction() { return Transaction(db_.get(), &batch_); }
    // The membership's level and end (Unix seconds), inside the caller's transaction.
    void setPremium(Transaction& open, std::uint32_t userId, std::int32_t level,
                    std::int64_t untilUnixSeconds);
    // A built-in avatar picture (kind 0) and its index, inside the caller's transaction.
    void setBuiltInAvatar(Transaction& open, std::uint32_t userId, std::int32_t index);

private:
    AccountStore(SqliteHandle db, const Clock& clock);

    SqliteHandle db_;
    const Clock& clock_;
    CommitBatch batch_;
    StatementCache statements_;
    Ledger ledger_;
    MailStore mail_;
    DepositStore deposits_;
    ReceiptStore receipts_;
};

}  // namespace pelora::server
