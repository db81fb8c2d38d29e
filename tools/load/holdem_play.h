#pragma once
// The load clients' Hold'em strategy: check when nothing is owed, else call (all in when the
// stack is short). It follows the bets of the betting round from the server's news alone.

#include <array>
#include <cstdint>

#include "net/messages/holdem_messages.h"

namespace pelora::load {

struct HoldemChoice {
    std::int32_t action = kHoldemCheck;
    std::int64_t amount = 0;
};

class HoldemPlay {
public:
    // A new hand or a new betting round: nobody has bet yet.
    void clearBets() { bets_.fill(0); }
    // The server's news of a bet: the seat's bet in this round and its money left.
    void betMade(int seat, std::int64_t roundBet, std::int64_t moneyLeft);
    void setMoney(int seat, std::int64_t money);
    HoldemChoice choose(int seat) const;

private:
    std::array<std::int64_t, kHoldemSeatCount> bets_{};
    std::array<std::int64_t, kHoldemSeatCount> money_{};
};

}  // namespace pelora::load
