#include "server/lobby/room_rules.h"

#include "net/messages/game_kinds.h"

namespace pelora::server {

int seatsOfGameKind(std::int32_t gameKind) {
    switch (gameKind) {
        case kGameHoldem:
            return 9;
        case kGameBigTwo:
            return 4;
        case kGameBaccarat:
            return 7;
        case kGameBlackjack:
            return 5;
        default:
            return 0;
    }
}

bool isAllowedTableSize(std::int32_t gameKind, int maxPlayers) {
    const int full = seatsOfGameKind(gameKind);
    if (full == 0) {
        return false;
    }
    return maxPlayers == full || (gameKind == kGameBigTwo && maxPlayers == 2);
}

int tableSizeForRequest(std::int32_t gameKind, int requested) {
    const int full = seatsOfGameKind(gameKind);
    return full > 0 && requested > full ? full : requested;
}

bool isCashChannel(std::int32_t channel) {
    return channel == kChannelSilver || channel == kChannelMoney;
}

BalanceKind balanceKindOfChannel(std::int32_t channel) {
    return channel == kChannelSilver ? BalanceKind::Silver : BalanceKind::Money;
}

bool balanceFitsStake(std::int64_t balance, std::int64_t enterMoney, std::int64_t limitMoney) {
    return balance >= enterMoney && (limitMoney <= 0 || balance <= limitMoney);
}

}  // namespace pelora::server
