/*
 * Decides table sizes and the balance in play from the game's seat count and the channel number
 * alone.
 */
#include "server/lobby/room_rules.h"

#include "net/messages/game_kinds.h"

namespace pelora::server {

bool isAllowedTableSize(std::int32_t gameKind, int maxPlayers) {
    const int full = seatCountOfGameKind(gameKind);
    if (full == 0) {
        return false;
    }
    return maxPlayers == full || (gameKind == kGameBigTwo && maxPlayers == 2);
}

int tableSizeForRequest(std::int32_t gameKind, int requested) {
    const int full = seatCountOfGameKind(gameKind);
    // Only too large a request changes: in a five-seat game 9 becomes 5 but 3 stays 3, so the
    // result can still fail isAllowedTableSize.
    return full > 0 && requested > full ? full : requested;
}

bool isCashChannel(std::int32_t channel) {
    return channel == kChannelSilver || channel == kChannelMoney;
}

BalanceKind balanceKindOfChannel(std::int32_t channel) {
    return channel == kChannelSilver ? BalanceKind::Silver : BalanceKind::Money;
}

}  // namespace pelora::server
