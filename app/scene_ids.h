#pragma once
// Ids of the full-screen screens the main controller switches between, and the table screen
// that belongs to each game kind.

#include <cstdint>

#include "net/messages/game_kinds.h"

enum SceneId : int32_t {
    kSceneNone = 0,
    kSceneLoading = 1,     // Loading
    kSceneLogin = 2,       // CLogInScene
    kSceneChannel = 3,     // CChannel_Holdem
    kSceneLobby = 4,       // CLobby_Holdem
    kSceneHoldem = 10,     // CRoom_Holdem
    kSceneBigTwo = 11,     // CRoom_BigTwo
    kSceneBaccarat = 12,   // CRoom_Baccarat
    kSceneBlackjack = 13,  // CRoom_Blackjack
};

// Whether `id` is one of the screens above (kSceneNone is not).
constexpr bool isKnownSceneId(int32_t id) {
    switch (id) {
        case kSceneLoading:
        case kSceneLogin:
        case kSceneChannel:
        case kSceneLobby:
        case kSceneHoldem:
        case kSceneBigTwo:
        case kSceneBaccarat:
        case kSceneBlackjack:
            return true;
        default:
            return false;
    }
}

// The table screen of a game kind; kSceneNone for a kind without a table.
constexpr int32_t roomSceneForGameKind(int32_t gameKind) {
    switch (gameKind) {
        case kGameHoldem:
            return kSceneHoldem;
        case kGameBigTwo:
            return kSceneBigTwo;
        case kGameBaccarat:
            return kSceneBaccarat;
        case kGameBlackjack:
            return kSceneBlackjack;
        default:
            return kSceneNone;
    }
}
