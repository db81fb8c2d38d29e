#pragma once
// The safe: game money moves between the player's money and the safe balance, one ledger
// transfer each way (reasons "safe in" and "safe out"). The limit of a movement is what the
// paying side holds; the ledger refuses anything above it, and a sum past 2^63.

#include <cstdint>

#include "server/store/account_store.h"

namespace pelora::server {

inline constexpr std::int32_t kSafeModeOut = 0;
inline constexpr std::int32_t kSafeModeIn = 1;

enum class SafeStatus {
    Moved,
    BadMode,  // neither into the safe nor out of it
    NotPositive,
    OverLimit,  // more than the paying side holds
    Overflow,   // the receiving side would pass 2^63
};

struct SafeOutcome {
    SafeStatus status = SafeStatus::Moved;
    // The balances after the movement, or as they stand when it was refused.
    std::int64_t money = 0;
    std::int64_t safeBalance = 0;
};

const char* safeStatusName(SafeStatus status);

class SafeDesk {
public:
    explicit SafeDesk(AccountStore& store) : store_(store) {}

    SafeOutcome move(std::uint32_t userId, std::int32_t mode, std::int64_t amount);

private:
    SafeOutcome balancesNow(std::uint32_t userId, SafeStatus status);

    AccountStore& store_;
};

}  // namespace pelora::server
