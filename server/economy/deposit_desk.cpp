/*
 * Records deposit requests and later settles them by moving cash from the house to the player. A
 * request passes its checks in order and the first failure decides the status; only a request that
 * passes them all is recorded. Settling marks the record and transfers the cash inside one
 * transaction, so both take effect at the commit or neither does. Outcomes start as Done, and each
 * refusal overwrites that.
 */
#include "server/economy/deposit_desk.h"

#include "rules/deposit_rules.h"

namespace pelora::server {

const char* depositStatusName(DepositStatus status) {
    switch (status) {
        case DepositStatus::Done:
            return "done";
        case DepositStatus::EmptyName:
            return "no depositor name";
        case DepositStatus::BadAmount:
            return "amount outside the edition's rule";
        case DepositStatus::TooSoon:
            return "asked again too soon";
        case DepositStatus::UnknownRequest:
            return "no such request";
        case DepositStatus::SettledAlready:
            return "settled already";
        case DepositStatus::Overflow:
            return "balance out of range";
    }
    return "unknown";
}

DepositOutcome DepositDesk::request(std::uint32_t userId, std::string_view depositorName,
                                    std::int64_t amount) {
    DepositOutcome outcome;
    outcome.userId = userId;
    if (depositorName.empty()) {
        outcome.status = DepositStatus::EmptyName;
        return outcome;
    }
    if (!isDepositAmountAllowed(amount, edition_)) {
        outcome.status = DepositStatus::BadAmount;
        return outcome;
    }
    const auto last = store_.deposits().lastRequestAt(userId);
    // An account with no earlier request passes. The comparison is strict, so a request exactly
    // one interval after the last is accepted.
    if (last && unixSeconds(clock_) - *last < settings_.depositRequestInterval.count()) {
        outcome.status = DepositStatus::TooSoon;
        return outcome;
    }
    outcome.requestId = store_.deposits().record(userId, depositorName, amount);
    return outcome;
}

DepositOutcome DepositDesk::settle(std::int64_t requestId) {
    DepositOutcome outcome;
    outcome.requestId = requestId;
    Transaction open = store_.transaction();
    const auto record = store_.deposits().find(requestId);
    if (!record) {
        outcome.status = DepositStatus::UnknownRequest;
        return outcome;
    }
    outcome.userId = record->userId;
    // The credit below is reached only when this call itself marked the request, which keeps a
    // second settlement from paying again.
    if (record->settledAt || !store_.deposits().markSettled(open, requestId)) {
        outcome.status = DepositStatus::SettledAlready;
        return outcome;
    }
    const auto credited =
        store_.ledger().transfer(open, {LedgerAccount::house(BalanceKind::Cash),
                                        LedgerAccount::player(record->userId, BalanceKind::Cash),
                                        record->amount, "deposit settled"});
    // Returning here skips the commit, so the settled mark made above is not committed without its
    // credit.
    if (!credited.done()) {
        outcome.status = credited.status == TransferStatus::Overflow
                             ? DepositStatus::Overflow
                             : DepositStatus::UnknownRequest;
        return outcome;
    }
    open.commit();
    outcome.cash = credited.toAfter;
    return outcome;
}

}  // namespace pelora::server
