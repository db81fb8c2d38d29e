#pragma once
// The money ledger: the only code that writes a balance. Every movement is a transfer from one
// ledger account to another that updates both balances and writes one ledger row (both sides,
// the amount, the reason and both balances after), all in one SQLite transaction. Nothing is
// created or lost: the house issues what players start with, and its balance is minus what it
// has issued, so the balances of one currency always sum to zero.

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "server/core/clock.h"
#include "server/store/commit_batch.h"
#include "server/store/statement_cache.h"
#include "server/store/transaction.h"

namespace pelora::server {

// The stored numbers are part of the file format: never reorder or reuse them.
enum class BalanceKind : std::int32_t {
    Money = 0,   // game money in hand
    Silver = 1,  // the channel-0 currency
    Cash = 2,    // the shop's currency
    Safe = 3,    // game money in the safe
};

enum class Holder : std::int32_t {
    Player = 0,    // id: the user id
    House = 1,     // id 0; the one account that may go below zero
    Jackpot = 2,   // id: the game kind
    TablePot = 3,  // id: the table
    Mail = 4,      // id: the mail id; a present's money while it waits in a mailbox
};

// What can move into what: money and the safe hold the same game money.
enum class Currency { GameMoney, Silver, Cash };
Currency currencyOf(BalanceKind kind);

struct LedgerAccount {
    Holder holder = Holder::House;
    std::int64_t id = 0;
    BalanceKind kind = BalanceKind::Money;

    static LedgerAccount player(std::uint32_t userId, BalanceKind kind) {
        return {Holder::Player, userId, kind};
    }
    static LedgerAccount house(BalanceKind kind) { return {Holder::House, 0, kind}; }
    static LedgerAccount jackpot(std::int32_t gameKind) {
        return {Holder::Jackpot, gameKind, BalanceKind::Money};
    }
    static LedgerAccount tablePot(std::int64_t tableId, BalanceKind kind) {
        return {Holder::TablePot, tableId, kind};
    }
    static LedgerAccount mail(std::int64_t mailId) {
        return {Holder::Mail, mailId, BalanceKind::Money};
    }
    friend bool operator==(const LedgerAccount&, const LedgerAccount&) = default;
};

// The house keeps money, silver and cash; a jackpot pool game money; a table pot game money or
// silver; a mail game money; a player every kind.
bool isValidLedgerAccount(const LedgerAccount& account);

struct Transfer {
    LedgerAccount from;
    LedgerAccount to;
    std::int64_t amount = 0;
    std::string_view reason;  // our own short text ("sign-up", "account add"), 1 to 64 bytes
};

enum class TransferStatus {
    Done,
    NotPositive,      // the amount is 0 or negative
    Overdraft,        // the payer holds less than the amount
    NoSuchAccount,    // an unknown player, or a kind that holder does not keep
    MixedCurrencies,  // e.g. silver into money: that is two transfers through the house
    SameAccount,
    Overflow,  // a balance would leave the 64-bit range
    BadReason,
};

struct TransferResult {
    TransferStatus status = TransferStatus::Done;
    std::int64_t fromAfter = 0;
    std::int64_t toAfter = 0;
    bool done() const { return status == TransferStatus::Done; }
};

const char* transferStatusName(TransferStatus status);

class Ledger {
public:
    // With a `batch`, each transfer joins the turn's transaction when batching is on.
    Ledger(sqlite3* db, StatementCache& statements, const Clock& clock,
           CommitBatch* batch = nullptr);

    // Moves `amount` in a transaction of its own. A refused transfer changes nothing.
    // Throws StoreError when the database fails.
    TransferResult transfer(const Transfer& transfer);
    // The same inside a transaction the caller holds, for movements that stand or fall
    // together; the caller rolls back when one of them is refused.
    TransferResult transfer(Transaction& open, const Transfer& transfer);
    // Every transfer in one transaction of its own: all of them stand, or none when one is
    // refused (the first refusal is returned). No transfers: nothing is written.
    TransferResult transferAll(std::span<const Transfer> transfers);

    // The migration's record of a player balance that existed before the ledger: a row from
    // the house (or, for a negative balance, to it) that explains the balance as it stands.
    // The player's balance is not changed; the house's is.
    void recordOpeningBalance(Transaction& open, std::uint32_t userId, BalanceKind kind,
                              std::int64_t balance);

    // nullopt for an unknown player or an invalid account; a pool never used holds 0.
    std::optional<std::int64_t> balance(const LedgerAccount& account);
    // What the ledger rows say the balance is: all received minus all paid.
    std::int64_t sumOfEntries(const LedgerAccount& account);
    // The rows paid to `account` for `reason` at or after `sinceUnixSeconds` (the refills of
    // a day, say): the ledger is the record, so the count survives a restart.
    std::int64_t countReceived(const LedgerAccount& account, std::string_view reason,
                               std::int64_t sinceUnixSeconds);

private:
    TransferResult check(const Transfer& transfer);
    void writeBalance(const LedgerAccount& account, std::int64_t value);
    void writeEntry(const Transfer& transfer, std::int64_t fromAfter, std::int64_t toAfter);

    sqlite3* db_;
    StatementCache& statements_;
    const Clock& clock_;
    CommitBatch* batch_;
};

}  // namespace pelora::server
