#pragma once
// The full strength of a poker hand, kickers included, for the server's showdown and the bots:
// two hands compare by their strengths alone (greater wins, equal splits). The tables name
// hands with CheckMade_Poker, which leaves kickers out by design; both agree on the category.
// Card codes as in rules/card.h.

#include <cstdint>
#include <span>

// Standard poker order, lowest first.
enum class StrengthCategory : uint8_t {
    kHighCard = 0,
    kOnePair = 1,
    kTwoPair = 2,
    kTriple = 3,
    kStraight = 4,
    kFlush = 5,
    kFullHouse = 6,
    kFourCard = 7,
    kStraightFlush = 8,
};

// category << 20 | five rank nibbles (the ranks that decide, most significant first; ace-to-five
// straights count their five as the top card). 0 for fewer than five distinct valid cards.
using HandStrength = uint32_t;

// The best five-card hand among 5 to 7 card codes. Codes that are not cards, and repeats, are
// ignored; fewer than five valid distinct cards give 0.
HandStrength evaluateStrength(std::span<const uint8_t> cards);

constexpr StrengthCategory strengthCategory(HandStrength strength) {
    return static_cast<StrengthCategory>(strength >> 20);
}
