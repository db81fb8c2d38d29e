#pragma once
// Deposit requests: the player names a payment made outside the game; the request is recorded
// for an operator, who settles it from the command line, which credits the cash from the house
// in one transaction with the request's settlement ("deposit settled").

#include <cstdint>
#include <string_view>

#include "server/core/clock.h"
#include "server/economy/economy_settings.h"
#include "server/store/account_store.h"

namespace pelora::server {

enum class DepositStatus {
    Done,
    EmptyName,
    BadAmount,  // outside the edition's rule
    TooSoon,    // the account asked less than the interval ago
    UnknownRequest,
    SettledAlready,
    Overflow,  // the cash would pass 2^63
};

const char* depositStatusName(DepositStatus status);

struct DepositOutcome {
    DepositStatus status = DepositStatus::Done;
    std::int64_t requestId = 0;
    std::uint32_t userId = 0;
    std::int64_t cash = 0;  // after a settlement
};

class DepositDesk {
public:
    DepositDesk(const EconomySettings& settings, int edition, AccountStore& store,
                const Clock& clock)
        : settings_(settings), edition_(edition), store_(store), clock_(clock) {}

    DepositOutcome request(std::uint32_t userId, std::string_view depositorName,
                           std::int64_t amount);
    // The operator's settlement: credits the request's amount as cash.
    DepositOutcome settle(std::int64_t requestId);

private:
    const EconomySettings& settings_;
    int edition_;
    AccountStore& store_;
    const Clock& clock_;
};

}  // namespace pelora::server
