#include "tables/holdem/bet_amounts.h"

#include <algorithm>

#include "net/messages/holdem_messages.h"

int64_t minimumRaise(const BetRound& round) {
    const int64_t minimum = 2 * round.highestBet - round.myBet;
    return minimum == 0 ? round.stake : minimum;
}

int64_t raiseBySlider(int64_t minimum, int64_t money, int percent) {
    return minimum + (money - minimum) * percent / 100;
}

int64_t snapRaiseToStake(int64_t amount, int64_t stake, int percent) {
    if (percent >= 100 || stake <= 0) {
        return amount;
    }
    const int64_t remainder = amount % stake;
    return remainder > stake / 2 ? amount - remainder + stake : amount - remainder;
}

int64_t clampRaise(int64_t amount, int64_t minimum, int64_t money) {
    return std::max(std::min(amount, money), minimum);
}

int percentForRaise(int64_t raise, int64_t minimum, int64_t money) {
    if (money <= minimum) {
        return 100;
    }
    const double share =
        static_cast<double>(raise - minimum) / static_cast<double>(money - minimum);
    return std::clamp(static_cast<int>(share * 100.0), 0, 100);
}

int64_t betRequestAmount(int action, int64_t raiseAmount, const BetRound& round) {
    int64_t amount = 0;
    if (action == kHoldemRaise) {
        amount = raiseAmount;
    } else if (action == kHoldemCall) {
        amount = round.callLevel - round.myBet;
    }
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
    return strength(incoming) > strength(current) ? incoming : current;
}

int reserveAction(int box, int strongestAction) {
    const bool someoneBet = strongestAction > 0;
    switch (box) {
        case kReserveFold:
            return kHoldemFold;
        case kReserveCheckFold:
            return someoneBet ? kHoldemFold : kHoldemCheck;
        case kReserveCheck:
            return someoneBet ? -1 : kHoldemCheck;
        case kReserveCall:
            return kHoldemCall;
        case kReserveCallAny:
            return someoneBet ? kHoldemCall : kHoldemCheck;
        case kReserveAllIn:
            return kHoldemRaise;
        default:
            return -1;
    }
}
