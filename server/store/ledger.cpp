/*
 * Moves amounts between ledger accounts: both balances are read, the transfer is decided, then two
 * balances and one row are written in a single transaction. Player balances are columns of
 * accounts, while the other holders keep rows in pools; balance() and writeBalance() both make
 * that split. The transfer that takes an open transaction does the work, and the other two entry
 * points open one and call it. A refused transfer returns a status before its first write, whereas
 * a failed write throws StoreError and leaves the undoing to the transaction. recordOpeningBalance
 * bypasses check() and does its own range tests.
 */
#include "server/store/ledger.h"

#include <iterator>
#include <limits>

namespace pelora::server {

namespace {

// Counted in bytes, not characters: a reason of 64 passes and one of 65 is refused.
constexpr std::size_t kMaxReasonBytes = 64;

// A player's balances are columns of the accounts row, one fixed text per kind (column names
// cannot be bound), indexed by BalanceKind.
const char* const kSelectPlayerBalance[] = {
    "SELECT money FROM accounts WHERE user_id = ?1",
    "SELECT silver FROM accounts WHERE user_id = ?1",
    "SELECT cash FROM accounts WHERE user_id = ?1",
    "SELECT safe_balance FROM accounts WHERE user_id = ?1",
};
// Must keep the order of the selects above. A balance is read and written with the same index, so
// a swapped entry would write the new silver figure into another column.
const char* const kUpdatePlayerBalance[] = {
    "UPDATE accounts SET money = ?1 WHERE user_id = ?2",
    "UPDATE accounts SET silver = ?1 WHERE user_id = ?2",
    "UPDATE accounts SET cash = ?1 WHERE user_id = ?2",
    "UPDATE accounts SET safe_balance = ?1 WHERE user_id = ?2",
};

// No row means the pool has not been used yet, which balance() reports as 0.
constexpr const char* kSelectPool =
    "SELECT amount FROM pools WHERE holder = ?1 AND holder_id = ?2 AND kind = ?3";
// The first movement inserts the row and later ones replace its amount. The value bound is the
// whole new balance, not a difference to add. The conflict target needs a unique key over exactly
// these three columns.
constexpr const char* kWritePool =
    "INSERT INTO pools (holder, holder_id, kind, amount) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (holder, holder_id, kind) DO UPDATE SET amount = excluded.amount";
// Holder, id and kind sit side by side for each party, payer at ?2 to ?4 and payee at ?5 to ?7,
// because bindAccount fills three parameters in a row.
constexpr const char* kInsertEntry =
    "INSERT INTO ledger (at, from_holder, from_id, from_kind, to_holder, to_id, to_kind, amount, "
    "reason, from_after, to_after) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
// SUM over no rows is NULL in SQL; COALESCE turns it into 0 for an account that has received
// nothing.
constexpr const char* kSumReceived =
    "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE to_holder = ?1 AND to_id = ?2 AND "
    "to_kind = ?3";
constexpr const char* kSumPaid =
    "SELECT COALESCE(SUM(amount), 0) FROM ledger WHERE from_holder = ?1 AND from_id = ?2 AND "
    "from_kind = ?3";

std::int64_t number(Holder holder) {
    return static_cast<std::int64_t>(holder);
}
std::int64_t number(BalanceKind kind) {
    return static_cast<std::int64_t>(kind);
}
// A negative stored number becomes a huge index here, so the upper bound test in
// isValidLedgerAccount catches it as well.
std::size_t indexOf(BalanceKind kind) {
    return static_cast<std::size_t>(kind);
}

// Binds holder, id and kind in that order from `first` on; with first = 5 they land in ?5, ?6 and
// ?7.
void bindAccount(SqliteStatement& statement, int first, const LedgerAccount& account) {
    statement.bind(first, number(account.holder))
        .bind(first + 1, account.id)
        .bind(first + 2, number(account.kind));
}

}  // namespace

Currency currencyOf(BalanceKind kind) {
    switch (kind) {
        case BalanceKind::Silver:
            return Currency::Silver;
        case BalanceKind::Cash:
            return Currency::Cash;
        // Safe shares the currency of Money, which is what lets check() accept a move between a
        // player's hand and safe.
        case BalanceKind::Money:
        case BalanceKind::Safe:
            break;
    }
    return Currency::GameMoney;
}

bool isValidLedgerAccount(const LedgerAccount& account) {
    const auto kind = account.kind;
    // Tested before the holder, since the kind is later used as an index into the statement
    // tables.
    const bool knownKind = indexOf(kind) < std::size(kSelectPlayerBalance);
    if (!knownKind) {
        return false;
    }
    switch (account.holder) {
        case Holder::Player:
            // The upper bound is the largest 32-bit user id; 0 is no player.
            return account.id > 0 && account.id <= 0xFFFFFFFFLL;
        case Holder::House:
            // The house has no safe pocket: game money for a safe is issued from its Money pocket.
            return account.id == 0 && kind != BalanceKind::Safe;
        case Holder::Jackpot:
            return kind == BalanceKind::Money;
        case Holder::TablePot:
            return kind == BalanceKind::Money || kind == BalanceKind::Silver;
        case Holder::Mail:
            return account.id > 0 && kind == BalanceKind::Money;
    }
    return false;
}

const char* transferStatusName(TransferStatus status) {
    switch (status) {
        case TransferStatus::Done:
            return "done";
        case TransferStatus::NotPositive:
            return "amount not positive";
        case TransferStatus::Overdraft:
            return "overdraft";
        case TransferStatus::NoSuchAccount:
            return "no such account";
        case TransferStatus::MixedCurrencies:
            return "mixed currencies";
        case TransferStatus::SameAccount:
            return "same account";
        case TransferStatus::Overflow:
            return "balance out of range";
        case TransferStatus::BadReason:
            return "bad reason";
    }
    return "unknown";
}

// The pointers and references are kept, not owned, so the database, the cache, the clock and a
// given batch must outlive the ledger.
Ledger::Ledger(sqlite3* db, StatementCache& statements, const Clock& clock, CommitBatch* batch)
    : db_(db), statements_(statements), clock_(clock), batch_(batch) {}

std::optional<std::int64_t> Ledger::balance(const LedgerAccount& account) {
    // Also keeps the kind within the bounds of the table indexed below.
    if (!isValidLedgerAccount(account)) {
        return std::nullopt;
    }
    if (account.holder == Holder::Player) {
        auto query = statements_.use(kSelectPlayerBalance[indexOf(account.kind)]);
        query->bind(1, account.id);
        // A missing accounts row is an unknown player and gives nullopt, unlike a missing pool
        // row, which gives 0.
        if (!query->step()) {
            return std::nullopt;
        }
        return query->columnInt(0);
    }
    auto query = statements_.use(kSelectPool);
    bindAccount(*query, 1, account);
    return query->step() ? query->columnInt(0) : 0;
}

// Works from the rows alone, so it can be compared with the stored balance. Rows of 1,000 and 300
// received and 600 paid give 700.
std::int64_t Ledger::sumOfEntries(const LedgerAccount& account) {
    auto sum = [&](const char* sql) {
        auto query = statements_.use(sql);
        bindAccount(*query, 1, account);
        return query->step() ? query->columnInt(0) : 0;
    };
    return sum(kSumReceived) - sum(kSumPaid);
}

// Counts rows, not amounts, whoever paid them. The reason must match exactly, and a row written in
// the very second of the bound is included.
std::int64_t Ledger::countReceived(const LedgerAccount& account, std::string_view reason,
                                   std::int64_t sinceUnixSeconds) {
    auto query = statements_.use(
        "SELECT COUNT(*) FROM ledger WHERE to_holder = ?1 AND to_id = ?2 AND to_kind = ?3 AND "
        "reason = ?4 AND at >= ?5");
    bindAccount(*query, 1, account);
    query->bindText(4, reason).bind(5, sinceUnixSeconds);
    return query->step() ? query->columnInt(0) : 0;
}

TransferResult Ledger::transfer(const Transfer& transfer) {
    Transaction open(db_, batch_);
    // `this->` is needed because the parameter hides the method of the same name. Without a
    // commit, the transaction is undone when `open` goes out of scope.
    const TransferResult result = this->transfer(open, transfer);
    if (result.done()) {
        open.commit();
    }
    return result;
}

TransferResult Ledger::transferAll(std::span<const Transfer> transfers) {
    if (transfers.empty()) {
        // An empty list counts as Done, and returning here avoids opening a transaction for
        // nothing.
        return {};
    }
    Transaction open(db_, batch_);
    // Each transfer sees the balances left by those before it, so a pot filled by the first can
    // pay out in the second.
    for (const Transfer& one : transfers) {
        const TransferResult result = transfer(open, one);
        if (!result.done()) {
            return result;  // the transaction rolls back as it goes
        }
    }
    open.commit();
    // Reports Done with both after-balances at 0; they are not those of the last transfer.
    return {};
}

TransferResult Ledger::transfer(Transaction&, const Transfer& transfer) {
    const TransferResult result = check(transfer);
    // check() has computed both new balances before the first write, so a refusal has nothing to
    // undo.
    if (result.done()) {
        writeBalance(transfer.from, result.fromAfter);
        writeBalance(transfer.to, result.toAfter);
        writeEntry(transfer, result.fromAfter, result.toAfter);
    }
    return result;
}

// Reads both balances (under the caller's write lock) and decides, with the balances the
// transfer would leave; writes nothing.
TransferResult Ledger::check(const Transfer& transfer) {
    auto refused = [](TransferStatus status) { return TransferResult{status, 0, 0}; };
    // A negative amount would reverse the direction and take money from the payee, past the
    // overdraft test.
    if (transfer.amount <= 0) {
        return refused(TransferStatus::NotPositive);
    }
    if (transfer.reason.empty() || transfer.reason.size() > kMaxReasonBytes) {
        return refused(TransferStatus::BadReason);
    }
    // Both new balances are computed from the old ones, so on one account the second write would
    // win: 100 moving 30 to itself would end at 130.
    if (transfer.from == transfer.to) {
        return refused(TransferStatus::SameAccount);
    }
    if (currencyOf(transfer.from.kind) != currencyOf(transfer.to.kind)) {
        return refused(TransferStatus::MixedCurrencies);
    }
    const auto from = balance(transfer.from);
    const auto to = balance(transfer.to);
    if (!from || !to) {
        return refused(TransferStatus::NoSuchAccount);
    }
    // The house issues money by going below zero; the other holders must cover the amount.
    const bool mayGoNegative = transfer.from.holder == Holder::House;
    if (!mayGoNegative && *from < transfer.amount) {
        return refused(TransferStatus::Overdraft);
    }
    TransferResult result;
    // For a payer other than the house the overdraft test already keeps the subtraction in range.
    // The house can still run past the lowest 64-bit value, and a payee past the highest.
    if (__builtin_sub_overflow(*from, transfer.amount, &result.fromAfter) ||
        __builtin_add_overflow(*to, transfer.amount, &result.toAfter)) {
        return refused(TransferStatus::Overflow);
    }
    return result;
}

void Ledger::writeBalance(const LedgerAccount& account, std::int64_t value) {
    if (account.holder == Holder::Player) {
        auto update = statements_.use(kUpdatePlayerBalance[indexOf(account.kind)]);
        update->bind(1, value).bind(2, account.id);
        // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what
        // shows that the player's row was there.
        if (update->execute() != SQLITE_DONE || sqlite3_changes(db_) != 1) {
            throw StoreError("a player balance could not be written");
        }
        return;
    }
    auto write = statements_.use(kWritePool);
    bindAccount(*write, 1, account);
    write->bind(4, value);
    if (write->execute() != SQLITE_DONE) {
        throw StoreError("a pool balance could not be written");
    }
}

void Ledger::writeEntry(const Transfer& transfer, std::int64_t fromAfter, std::int64_t toAfter) {
    auto insert = statements_.use(kInsertEntry);
    insert->bind(1, unixSeconds(clock_));
    bindAccount(*insert, 2, transfer.from);
    bindAccount(*insert, 5, transfer.to);
    insert->bind(8, transfer.amount)
        .bindText(9, transfer.reason)
        .bind(10, fromAfter)
        .bind(11, toAfter);
    if (insert->execute() != SQLITE_DONE) {
        throw StoreError("a ledger row could not be written");
    }
}

void Ledger::recordOpeningBalance(Transaction&, std::uint32_t userId, BalanceKind kind,
                                  std::int64_t balance) {
    // A zero balance needs no explanation by a row, and a row of amount 0 would break the rule
    // that amounts are positive.
    if (balance == 0) {
        return;
    }
    const auto player = LedgerAccount::player(userId, kind);
    // The house pocket of the same currency: a safe's game money comes from the house's money.
    const auto house =
        LedgerAccount::house(currencyOf(kind) == Currency::GameMoney ? BalanceKind::Money : kind);
    const std::int64_t houseBefore = this->balance(house).value_or(0);
    // A balance of INT64_MIN has no positive amount; such a file is refused rather than guessed.
    if (balance == std::numeric_limits<std::int64_t>::min()) {
        throw StoreError("a balance is out of range");
    }
    const std::int64_t amount = balance > 0 ? balance : -balance;
    std::int64_t houseAfter = 0;
    // With the house at -1000, a balance of 300 takes it to -1300, while a balance of -50 takes it
    // to -950. Both range failures throw before anything is written.
    if (balance > 0 ? __builtin_sub_overflow(houseBefore, amount, &houseAfter)
                    : __builtin_add_overflow(houseBefore, amount, &houseAfter)) {
        throw StoreError("the house balance would leave the 64-bit range");
    }
    // Writes the house side alone, as the player's column already holds `balance`.
    writeBalance(house, houseAfter);
    constexpr std::string_view kReason = "opening balance";
    if (balance > 0) {
        // The amount stays positive and the direction carries the sign, so sumOfEntries gives the
        // player's balance back in both cases.
        writeEntry({house, player, amount, kReason}, houseAfter, balance);
    } else {
        writeEntry({player, house, amount, kReason}, balance, houseAfter);
    }
}

}  // namespace pelora::server
