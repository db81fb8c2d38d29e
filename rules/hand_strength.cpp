#include "rules/hand_strength.h"

#include <bit>

#include "rules/card.h"
#include "rules/hand_strength_tables.h"

// A hand is summed up card by card in a few registers: a bit per card code, the count of each
// rank and the count of each suit. A flush suit then names the hand through its ranks alone, and
// any other hand through its rank counts alone, each with one table lookup.

namespace {

constexpr uint64_t kNotACard = uint64_t{1} << 63;  // stands for every code above 51
// Each suit counts in its own nibble from 3 up, so a fifth card of a suit sets the nibble's top.
constexpr uint32_t kSuitCountsStart = 0x3333;
constexpr uint32_t kFiveOfASuit = 0x8888;
constexpr int kMostCards = 7;

struct Tally {
    uint64_t cards = 0;    // bit `code` for each card, kNotACard for anything else
    uint64_t repeats = 0;  // bits seen twice
    RankCounts counts = 0;
    uint32_t suits = kSuitCountsStart;

    void add(unsigned code) {
        const uint64_t bit = code < kCardCount ? uint64_t{1} << code : kNotACard;
        repeats |= cards & bit;
        cards |= bit;
        // Anything that is not a card lands in a nibble of its own; such a tally is never looked
        // up (see distinctCards()).
        counts += RankCounts{1} << (4 * ((code / kSuitCount) & 0xF));
        suits += 1u << (4 * (code % kSuitCount));
    }
    bool distinctCards() const { return (repeats | (cards & kNotACard)) == 0; }
};

// The ranks of one suit, packed: card bits suit, suit + 4, ..., suit + 48 to bits 0 to 12.
uint32_t ranksOfSuit(uint64_t cards, int suit) {
    uint64_t bits = (cards >> suit) & 0x1111111111111u;
    bits = (bits | (bits >> 3)) & 0x0303030303030303u;
    bits = (bits | (bits >> 6)) & 0x000F000F000F000Fu;
    bits = (bits | (bits >> 12)) & 0x000000FF000000FFu;
    bits = (bits | (bits >> 24)) & 0xFFFFu;
    return static_cast<uint32_t>(bits);
}

// Five to seven distinct cards.
HandStrength strengthOf(const Tally& tally, const StrengthTables& tables) {
    const uint32_t flush = tally.suits & kFiveOfASuit;
    if (flush != 0) {
        return tables.suited(ranksOfSuit(tally.cards, std::countr_zero(flush) / 4));
    }
    return tables.unsuited(tally.counts);
}

// Hands with repeats or codes that are not cards: the first seven distinct cards count.
HandStrength strengthOfMixed(std::span<const uint8_t> codes, const StrengthTables& tables) {
    Tally tally;
    int distinct = 0;
    for (uint8_t code : codes) {
        if (distinct == kMostCards) {
            break;
        }
        if (isCardCode(code) && (tally.cards >> code & 1u) == 0) {
            tally.add(code);
            ++distinct;
        }
    }
    return distinct < 5 ? 0 : strengthOf(tally, tables);
}

// The usual case, unrolled: exactly N codes, checked after the sums rather than card by card.
template <size_t N>
HandStrength strengthOfExactly(std::span<const uint8_t> codes, const StrengthTables& tables) {
    Tally tally;
    for (size_t i = 0; i < N; ++i) {
        tally.add(codes[i]);
    }
    return tally.distinctCards() ? strengthOf(tally, tables) : strengthOfMixed(codes, tables);
}

}  // namespace

HandStrength evaluateStrength(std::span<const uint8_t> cards) {
    const StrengthTables& tables = StrengthTables::instance();
    switch (cards.size()) {
        case 5:
            return strengthOfExactly<5>(cards, tables);
        case 6:
            return strengthOfExactly<6>(cards, tables);
        case 7:
            return strengthOfExactly<7>(cards, tables);
        default:
            return strengthOfMixed(cards, tables);
    }
}
