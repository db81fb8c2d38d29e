#pragma once
// One progressive jackpot pool per game kind, each a ledger account (holder "jackpot", id the
// game kind). The lobby shows them through the jackpot table; for the demo the house drips a
// little into every pool now and then, so the counter moves.

#include <cstdint>

#include "net/messages/economy_messages.h"
#include "server/store/account_store.h"

namespace pelora::server {

inline constexpr const char* kJackpotDripReason = "jackpot drip";

class JackpotPools {
public:
    explicit JackpotPools(AccountStore& store) : store_(store) {}

    // Every pool's value, indexed by its game kind (the client's per-game values).
    JackpotTable table();
    // Pays `amount` from the house into each pool, one transfer each; false when nothing moved.
    bool drip(std::int64_t amount);

private:
    AccountStore& store_;
};

}  // namespace pelora::server
