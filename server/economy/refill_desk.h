#pragma once
// The free refill: a player whose silver is at or under the free-refill limit may have it
// topped up by the house a few times a day. The grant is one ledger transfer (house silver to
// the player's silver, reason "refill"); the ledger's rows of the day are the count.

#include <cstdint>

#include "server/core/clock.h"
#include "server/economy/economy_settings.h"
#include "server/store/account_store.h"

namespace pelora::server {

inline constexpr const char* kRefillReason = "refill";

enum class RefillStatus {
    Granted,
    OverLimit,       // more silver than the free-refill limit
    NoneLeftToday,   // the day's refills are used up
    NothingToTopUp,  // already at or above the refill amount
};

struct RefillOutcome {
    RefillStatus status = RefillStatus::Granted;
    std::int64_t silver = 0;  // after the refill (or as it stands when refused)
    int granted = 0;          // refills a day
    int used = 0;             // refills used today, this one included
};

class RefillDesk {
public:
    RefillDesk(const EconomySettings& settings, std::int64_t freeRefillLimit, AccountStore& store,
               const Clock& clock);

    // `account` read fresh by the caller.
    RefillOutcome refill(const Account& account);

private:
    const EconomySettings& settings_;
    std::int64_t freeRefillLimit_;
    AccountStore& store_;
    const Clock& clock_;
};

}  // namespace pelora::server
