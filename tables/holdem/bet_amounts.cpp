/*
 * Computes betting amounts with pure functions that share no state. A raise starts at
 * minimumRaise, moves toward the money in raiseBySlider, is rounded by snapRaiseToStake and is
 * brought back within bounds by clampRaise, in that order. percentForRaise goes the other way,
 * from amount to slider, and betRequestAmount applies the last cap to what is sent.
 */
#include "tables/holdem/bet_amounts.h"

#include <algorithm>
#include <limits>

#include "net/messages/holdem_messages.h"

namespace {

constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();

}  // namespace

int64_t saturatingSub(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        // Subtracting a negative can only overflow upward and subtracting a positive only
        // downward, so the sign of b picks the end.
        return b < 0 ? kMost : kLeast;
    }
    return result;
}

int64_t saturatingAdd(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? kMost : kLeast;
    }
    return result;
}

int64_t amountToCall(const BetRound& round) {
    return saturatingSub(round.callLevel, round.myBet);
}

int64_t minimumRaise(const BetRound& round) {
    const int64_t twice = saturatingAdd(round.highestBet, round.highestBet);
    // A negative stake counts as 0. With a highest bet of 50 and a stake of 100, this gives 150
    // and beats twice the bet, 100.
    const int64_t aStakeOver = saturatingAdd(round.highestBet, std::max<int64_t>(round.stake, 0));
    return saturatingSub(std::max(twice, aStakeOver), round.myBet);
}

int64_t raiseBySlider(int64_t minimum, int64_t money, int percent) {
    // The full slider gives the exact money, free of division remainders, even when the money is
    // below the minimum.
    if (percent >= 100) {
        return money;
    }
    // (money - minimum) * percent / 100 without the product: whole hundreds, then the rest.
    const int64_t span = saturatingSub(money, minimum);
    const int64_t share = span / 100 * percent + span % 100 * percent / 100;
    return saturatingAdd(minimum, share);
}

int64_t snapRaiseToStake(int64_t amount, int64_t stake, int percent) {
    if (percent >= 100 || stake <= 0) {
        return amount;
    }
    const int64_t remainder = amount % stake;
    const int64_t down = amount - remainder;
    // Rounding up can pass the money and rounding down can fall below the minimum, so clampRaise
    // has to follow.
    return remainder > stake / 2 ? saturatingAdd(down, stake) : down;
}

int64_t clampRaise(int64_t amount, int64_t minimum, int64_t money) {
    // The minimum wins when the money is smaller, a case std::clamp does not allow;
    // betRequestAmount later cuts the result to the money.
    return std::max(std::min(amount, money), minimum);
}

int percentForRaise(int64_t raise, int64_t minimum, int64_t money) {
    if (money <= minimum) {
        return 100;
    }
    // In floating point throughout: the differences may not fit an int64, and the share is
    // held to 0..100 before it becomes a whole percent.
    const double share = (static_cast<double>(raise) - static_cast<double>(minimum)) /
                         (static_cast<double>(money) - static_cast<double>(minimum));
    return static_cast<int>(std::clamp(share * 100.0, 0.0, 100.0));
}

int64_t betRequestAmount(int action, int64_t raiseAmount, const BetRound& round) {
    int64_t amount = 0;
    if (action == kHoldemRaise) {
        amount = raiseAmount;
    } else if (action == kHoldemCall) {
        amount = amountToCall(round);
    }
    // The inner max keeps the upper bound from dropping below 0, which std::clamp requires.
    return std::clamp<int64_t>(amount, 0, std::max<int64_t>(round.money, 0));
}

int strongerAction(int current, int incoming) {
    constexpr int kBet = 1;
    auto strength = [](int action) {
        switch (action) {
            case kBet:
                return 1;
            case kHoldemAllIn:
                return 2;
            case kHoldemRaise:
                return 3;
            default:
                return 0;
        }
    };
    // Ranks are compared, not codes, because all-in has the higher code but the lower rank; a tie
    // keeps the current action.
    return strength(incoming) > strength(current) ? incoming : current;
}

int reserveAction(int box, bool somethingToCall) {
    const bool someoneBet = somethingToCall;
    switch (box) {
        case kReserveFold:
            return kHoldemFold;
        case kReserveCheckFold:
            return someoneBet ? kHoldemFold : kHoldemCheck;
        case kReserveCheck:
            return someoneBet ? -1 : kHoldemCheck;
        case kReserveCall:
            return someoneBet ? kHoldemCall : kHoldemCheck;
        case kReserveCallAny:
            return someoneBet ? kHoldemCall : kHoldemCheck;
        // Answered as a raise because betRequestAmount gives a raise its raiseAmount, but would
        // give kHoldemAllIn 0.
        case kReserveAllIn:
            return kHoldemRaise;
        default:
            return -1;
    }
}
