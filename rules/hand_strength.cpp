/*
 * Finds the best five-card strength by brute force. The input is first reduced to at most seven
 * distinct valid codes, then its five-card subsets are scored one by one and the greatest score is
 * kept. A score packs the category above the deciding ranks, so plain integer comparison is enough
 * to choose between subsets.
 */
#include "rules/hand_strength.h"

#include <algorithm>
#include <array>

#include "rules/card.h"

namespace {

// Ranks must fit in four bits, most significant first. Two kings with ace, queen, jack pack as
// 0x1BBCA9.
constexpr HandStrength pack(StrengthCategory category, std::array<int, 5> ranks) {
    HandStrength strength = static_cast<HandStrength>(category) << 20;
    for (int i = 0; i < 5; ++i) {
        strength |= static_cast<HandStrength>(ranks[i]) << (16 - 4 * i);
    }
    return strength;
}

// The top card of a straight among the rank bits, or -1; the wheel's top card is the five.
int straightTop(uint16_t rankBits) {
    for (int top = kRankAce; top >= 4; --top) {
        // Five adjacent bits ending at top: for a six-high straight top is 4 and the mask covers
        // bits 0 to 4.
        const uint16_t run = static_cast<uint16_t>(0x1F << (top - 4));
        if ((rankBits & run) == run) {
            return top;
        }
    }
    const uint16_t wheel = (1u << kRankAce) | 0xF;
    return (rankBits & wheel) == wheel ? 3 : -1;
}

std::array<int, 5> straightRanks(int top) {
    if (top == 3) {
        // The ace goes last, so the leading 3 ranks this straight below six-high, which leads with
        // 4.
        return {3, 2, 1, 0, kRankAce};
    }
    return {top, top - 1, top - 2, top - 3, top - 4};
}

// Exactly five distinct cards.
HandStrength evaluateFive(const std::array<int, 5>& codes) {
    std::array<int, kRankCount> counts{};
    uint16_t rankBits = 0;
    bool flush = true;
    for (int code : codes) {
        ++counts[getCardRank(code)];
        rankBits |= static_cast<uint16_t>(1u << getCardRank(code));
        flush = flush && getCardSuit(code) == getCardSuit(codes[0]);
    }
    const int top = straightTop(rankBits);
    // Five cards in a straight have no equal ranks, so returning before the counts are looked at
    // misses nothing.
    if (top >= 0) {
        return pack(flush ? StrengthCategory::kStraightFlush : StrengthCategory::kStraight,
                    straightRanks(top));
    }
    // Ranks ordered by how many of them there are, then by rank.
    std::array<int, 5> ranks{};
    int filled = 0;
    for (int wanted = 4; wanted >= 1; --wanted) {
        for (int rank = kRankAce; rank >= 0; --rank) {
            // A rank is written once per card, so the five slots are filled exactly: 9 9 K K 2
            // becomes 11, 11, 7, 7, 0.
            for (int i = 0; i < (counts[rank] == wanted ? wanted : 0); ++i) {
                ranks[filled++] = rank;
            }
        }
    }
    const int most = counts[ranks[0]];
    // ranks[most] is the first card after the leading group. Distinct cards keep most at 4 or
    // less, so the index stays in the array.
    const int second = counts[ranks[most]];
    if (flush) {
        return pack(StrengthCategory::kFlush, ranks);
    }
    if (most == 4) {
        return pack(StrengthCategory::kFourCard, ranks);
    }
    if (most == 3) {
        return pack(second == 2 ? StrengthCategory::kFullHouse : StrengthCategory::kTriple, ranks);
    }
    if (most == 2) {
        return pack(second == 2 ? StrengthCategory::kTwoPair : StrengthCategory::kOnePair, ranks);
    }
    return pack(StrengthCategory::kHighCard, ranks);
}

}  // namespace

HandStrength evaluateStrength(std::span<const uint8_t> cards) {
    std::array<int, 7> valid{};
    int count = 0;
    for (uint8_t code : cards) {
        // Searches only the filled part; the zeros behind it would make code 0 look like a repeat.
        const bool seen =
            std::find(valid.begin(), valid.begin() + count, code) != valid.begin() + count;
        if (isCardCode(code) && !seen && count < 7) {
            valid[count++] = code;
        }
    }
    if (count < 5) {
        // Lower than any real hand, since even 7 5 4 3 2 packs to 0x053210.
        return 0;
    }
    HandStrength best = 0;
    // Every five-card subset: leave out (count - 5) cards.
    for (int skipA = 0; skipA < count; ++skipA) {
        for (int skipB = skipA; skipB < count; ++skipB) {
            // Lets through one pass for five cards, six for six (skipA == skipB) and 21 pairs for
            // seven.
            if ((count == 5 && (skipA > 0 || skipB > 0)) || (count == 6 && skipA != skipB) ||
                (count == 7 && skipA == skipB)) {
                continue;
            }
            std::array<int, 5> five{};
            int n = 0;
            for (int i = 0; i < count; ++i) {
                // With five cards the skips are ignored, or the single pass at 0, 0 would drop the
                // first card.
                if (count == 5 || (i != skipA && i != skipB)) {
                    five[n++] = valid[i];
                }
            }
            best = std::max(best, evaluateFive(five));
        }
    }
    return best;
}
