/*
 * Moves game money between a player's money and safe balances through one ledger transfer. The
 * direction and the sign of the amount are checked here; whether the paying side holds enough is
 * left to the ledger. Refusals go through balancesNow, so the caller gets current balances
 * whatever the status.
 */
#include "server/economy/safe_desk.h"

namespace pelora::server {

const char* safeStatusName(SafeStatus status) {
    switch (status) {
        case SafeStatus::Moved:
            return "moved";
        case SafeStatus::BadMode:
            return "unknown direction";
        case SafeStatus::NotPositive:
            return "amount not positive";
        case SafeStatus::OverLimit:
            return "amount above the balance";
        case SafeStatus::Overflow:
            return "balance out of range";
    }
    return "unknown";
}

// Reads both balances afresh from the ledger; one that it cannot give counts as 0.
SafeOutcome SafeDesk::balancesNow(std::uint32_t userId, SafeStatus status) {
    Ledger& ledger = store_.ledger();
    return {status, ledger.balance(LedgerAccount::player(userId, BalanceKind::Money)).value_or(0),
            ledger.balance(LedgerAccount::player(userId, BalanceKind::Safe)).value_or(0)};
}

SafeOutcome SafeDesk::move(std::uint32_t userId, std::int32_t mode, std::int64_t amount) {
    if (mode != kSafeModeIn && mode != kSafeModeOut) {
        return balancesNow(userId, SafeStatus::BadMode);
    }
    if (amount <= 0) {
        return balancesNow(userId, SafeStatus::NotPositive);
    }
    const auto money = LedgerAccount::player(userId, BalanceKind::Money);
    const auto safe = LedgerAccount::player(userId, BalanceKind::Safe);
    const bool in = mode == kSafeModeIn;
    const auto moved = store_.ledger().transfer(
        {in ? money : safe, in ? safe : money, amount, in ? "safe in" : "safe out"});
    switch (moved.status) {
        // The ledger reports by payer and receiver, so the direction decides which is which.
        // Putting 100 in from money 500 and safe 200 gives fromAfter 400 as money and toAfter 300
        // as safe; taking out swaps the two.
        case TransferStatus::Done:
            return {SafeStatus::Moved, in ? moved.fromAfter : moved.toAfter,
                    in ? moved.toAfter : moved.fromAfter};
        case TransferStatus::Overflow:
            return balancesNow(userId, SafeStatus::Overflow);
        // Refusals other than overflow are reported as an amount above the balance.
        default:
            return balancesNow(userId, SafeStatus::OverLimit);
    }
}

}  // namespace pelora::server
