/*
 * Keeps each seat's bet in the round and its money left, and chooses an action from those two
 * arrays alone, without ever raising. Seat numbers index the arrays, so news of a seat outside the
 * table is ignored.
 */
#include "tools/load/holdem_play.h"

#include <algorithm>

namespace pelora::load {

namespace {
bool isSeat(int seat) {
    return seat >= 0 && seat < kHoldemSeatCount;
}
}  // namespace

void HoldemPlay::betMade(int seat, std::int64_t roundBet, std::int64_t moneyLeft) {
    if (isSeat(seat)) {
        bets_[static_cast<std::size_t>(seat)] = std::max<std::int64_t>(roundBet, 0);
        money_[static_cast<std::size_t>(seat)] = std::max<std::int64_t>(moneyLeft, 0);
    }
}

void HoldemPlay::setMoney(int seat, std::int64_t money) {
    if (isSeat(seat)) {
        money_[static_cast<std::size_t>(seat)] = std::max<std::int64_t>(money, 0);
    }
}

HoldemChoice HoldemPlay::choose(int seat) const {
    if (!isSeat(seat)) {
        return {};
    }
    const auto mine = static_cast<std::size_t>(seat);
    const std::int64_t highest = *std::max_element(bets_.begin(), bets_.end());
    const std::int64_t owed = highest - bets_[mine];
    if (owed <= 0) {
        return {kHoldemCheck, 0};
    }
    // Owing 200 with 150 left goes all in for 150, and so does owing exactly 150. Money of 0, also
    // the value before any news, falls through to a call.
    if (money_[mine] > 0 && owed >= money_[mine]) {
        return {kHoldemAllIn, money_[mine]};
    }
    return {kHoldemCall, owed};
}

}  // namespace pelora::load
