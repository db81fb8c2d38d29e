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

// The seats of a full table of the kind: Hold'em 9, Big Two 4, Baccarat 7, Blackjack 5; 0 for
// any other kind.
constexpr int seatCountOfGameKind(int32_t gameKind) {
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
