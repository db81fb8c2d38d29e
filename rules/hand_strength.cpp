#include "rules/hand_strength.h"

#include <array>
#include <bit>

#include "rules/card.h"
#include "rules/hand_strength_tables.h"

// A hand is summed up card by card in a few registers: a bit per card code, the count of each
// rank and the count of each suit. A flush suit then names the hand through its ranks alone, and
// any other hand through its rank counts alone, each with one table lookup.

namespace {

// Per code, what it adds to the tally: one to its rank's nibble (bits 0 to 51) and one to its
// suit's 3-bit counter (bits 52 to 63); and its bit among the cards. Every byte that is not a
// card adds nothing but the bit kNotACard, so a hand holding one is never looked up.
constexpr uint64_t kNotACard = uint64_t{1} << 63;
constexpr int kSuitCountsShift = 52;
constexpr RankCounts kRankCountsMask = (uint64_t{1} << kSuitCountsShift) - 1;
constexpr int kMostCards = 7;

struct CodeTables {
    std::array<uint64_t, 256> counts{};
    std::array<uint64_t, 256> bit{};
    constexpr CodeTables() {
        for (unsigned code = 0; code < 256; ++code) {
            if (isCardCode(static_cast<int>(code))) {
                counts[code] = uint64_t{1} << (4 * (code / kSuitCount)) |
                               uint64_t{1} << (kSuitCountsShift + 3 * (code % kSuitCount));
                bit[code] = uint64_t{1} << code;
            } else {
                bit[code] = kNotACard;
            }
        }
    }
};
constexpr CodeTables kCodeTables;

struct Tally {
    uint64_t cards = 0;    // bit `code` for each card, kNotACard for anything else
    uint64_t repeats = 0;  // bits seen twice
    uint64_t counts = 0;   // rank counts, then suit counts

    void add(uint8_t code) {
        const uint64_t bit = kCodeTables.bit[code];
        repeats |= cards & bit;
        cards |= bit;
        counts += kCodeTables.counts[code];
    }
    bool distinctCards() const { return (repeats | (cards & kNotACard)) == 0; }

    // Bit 3s + 2 set when suit s holds five cards or more (a 3-bit count of 5, 6 or 7).
    uint32_t fiveOfASuit() const {
        const auto suits = static_cast<uint32_t>(counts >> kSuitCountsShift);
        constexpr uint32_t kFours = 0b100100100100;
        return suits & ((suits << 1) | (suits << 2)) & kFours;
    }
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
    const uint32_t flush = tally.fiveOfASuit();
    if (flush != 0) {
        return tables.suited(ranksOfSuit(tally.cards, std::countr_zero(flush) / 3));
    }
    return tables.unsuited(tally.counts & kRankCountsMask);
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
