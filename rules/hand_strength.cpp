#include "rules/hand_strength.h"

#include "rules/card.h"
#include "rules/hand_strength_tables.h"

// The codes are tallied and the tables name the hand (hand_strength_tables.h); codes that are not
// cards, or repeats, send the hand the slower way that picks out its distinct cards first.

namespace {

constexpr int kMostCards = 7;

// Hands with repeats or codes that are not cards: the first seven distinct cards count.
HandStrength strengthOfMixed(std::span<const uint8_t> codes, const StrengthTables& tables) {
    CardTally tally;
    int distinct = 0;
    for (uint8_t code : codes) {
        if (distinct == kMostCards) {
            break;
        }
        if (isCardCode(code) && !tally.holds(code)) {
            tally.add(code);
            ++distinct;
        }
    }
    return distinct < 5 ? 0 : tables.strengthOf(tally);
}

// The usual case, unrolled: exactly N codes, checked after the sums rather than card by card.
template <size_t N>
HandStrength strengthOfExactly(std::span<const uint8_t> codes, const StrengthTables& tables) {
    CardTally tally;
    for (size_t i = 0; i < N; ++i) {
        tally.add(codes[i]);
    }
    return tally.distinctCards() ? tables.strengthOf(tally) : strengthOfMixed(codes, tables);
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
