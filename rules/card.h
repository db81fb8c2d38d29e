#pragma once
// Card codes shared by every card table: 0 to 51, rank = code / 4 (0 the deuce ... 12 the ace),
// suit = code % 4, so codes sort by rank first and by suit within a rank. 52 stands for no card
// or a card shown face down. Codes arrive from the server; every helper accepts any int.

#include <string>

constexpr int kCardCount = 52;
constexpr int kNoCard = 52;
constexpr int kRankCount = 13;
constexpr int kSuitCount = 4;
constexpr int kRankAce = 12;

constexpr bool isCardCode(int code) {
    return code >= 0 && code < kCardCount;
}

// -1 for anything that is not a card code (52 included).
constexpr int getCardRank(int code) {
    return isCardCode(code) ? code / kSuitCount : -1;
}
constexpr int getCardSuit(int code) {
    return isCardCode(code) ? code % kSuitCount : -1;
}

// Index into the card pictures: the aces come first ((code + 4) % 52), 52 is the card back.
// Anything that is not a card code shows the back as well.
constexpr int getCardPictureIndex(int code) {
    return isCardCode(code) ? (code + kSuitCount) % kCardCount : kNoCard;
}

// The sprite frame of the card: "Room/Cards/s_01.png" (an ace) to "Room/Cards/s_53.png" (back).
std::string getCardPictureName(int code);
