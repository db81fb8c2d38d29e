#pragma once
// Game kinds and channels as the server numbers them: one copy for the client and the server.

#include <cstdint>

enum GameKind : int32_t {
    kGameHoldem = 6,
    kGameBigTwo = 7,
    kGameBaccarat = 8,
    kGameBlackjack = 9,
};

// Channels 0 and 1 are the cash channels (silver is the balance in channel 0, money in every
// other); Hold'em adds the sit-and-go (2) and the multi-table tournament (3) channels.
enum Channel : int32_t {
    kChannelSilver = 0,
    kChannelMoney = 1,
    kChannelSitAndGo = 2,
    kChannelTournament = 3,
};

constexpr bool isKnownGameKind(int32_t gameKind) {
    return gameKind >= kGameHoldem && gameKind <= kGameBlackjack;
}

constexpr bool isKnownChannel(int32_t gameKind, int32_t channel) {
    if (!isKnownGameKind(gameKind)) {
        return false;
    }
    const int32_t highest = gameKind == kGameHoldem ? kChannelTournament : kChannelMoney;
    return channel >= kChannelSilver && channel <= highest;
}
