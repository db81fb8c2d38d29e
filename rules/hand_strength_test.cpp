// The full hand strength orders hands the way a dealer does, kickers included.

#include "rules/hand_strength.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "rules/card.h"

namespace {

// ------------------------------------------------- the simple reference
// The best of every five-card subset, each five ranked on its own, with the same rules for
// what counts as a card (codes 0-51, the first seven distinct ones).

HandStrength pack(StrengthCategory category, std::array<int, 5> ranks) {
    HandStrength strength = static_cast<HandStrength>(category) << 20;
    for (int i = 0; i < 5; ++i) {
        strength |= static_cast<HandStrength>(ranks[i]) << (16 - 4 * i);
    }
    return strength;
}

int referenceStraightTop(uint16_t rankBits) {
    for (int top = kRankAce; top >= 4; --top) {
        const auto run = static_cast<uint16_t>(0x1F << (top - 4));
        if ((rankBits & run) == run) {
            return top;
        }
    }
    const uint16_t wheel = (1u << kRankAce) | 0xF;
    return (rankBits & wheel) == wheel ? 3 : -1;
}

HandStrength referenceFive(const std::array<int, 5>& codes) {
    std::array<int, kRankCount> counts{};
    uint16_t rankBits = 0;
    bool flush = true;
    for (int code : codes) {
        ++counts[getCardRank(code)];
        rankBits |= static_cast<uint16_t>(1u << getCardRank(code));
        flush = flush && getCardSuit(code) == getCardSuit(codes[0]);
    }
    const int top = referenceStraightTop(rankBits);
    if (top >= 0) {
        const auto category =
            flush ? StrengthCategory::kStraightFlush : StrengthCategory::kStraight;
        return top == 3 ? pack(category, {3, 2, 1, 0, kRankAce})
                        : pack(category, {top, top - 1, top - 2, top - 3, top - 4});
    }
    // Ranks ordered by how many of them there are, then by rank.
    std::array<int, 5> ranks{};
    int filled = 0;
    for (int wanted = 4; wanted >= 1; --wanted) {
        for (int rank = kRankAce; rank >= 0; --rank) {
            for (int i = 0; i < (counts[rank] == wanted ? wanted : 0); ++i) {
                ranks[filled++] = rank;
            }
        }
    }
    const int most = counts[ranks[0]];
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

HandStrength referenceStrength(const std::vector<uint8_t>& cards) {
    std::vector<int> valid;
    for (uint8_t code : cards) {
        if (isCardCode(code) && std::find(valid.begin(), valid.end(), code) == valid.end() &&
            valid.size() < 7) {
            valid.push_back(code);
        }
    }
    const int count = static_cast<int>(valid.size());
    HandStrength best = 0;
    for (int a = 0; a < count; ++a)
        for (int b = a + 1; b < count; ++b)
            for (int c = b + 1; c < count; ++c)
                for (int d = c + 1; d < count; ++d)
                    for (int e = d + 1; e < count; ++e) {
                        best = std::max(best, referenceFive({valid[a], valid[b], valid[c], valid[d],
                                                             valid[e]}));
                    }
    return best;
}

// "As Kd 2c ..." to card codes (rank * 4 + suit; suits c d h s as 0..3).
std::vector<uint8_t> hand(const std::string& text) {
    const std::string ranks = "23456789TJQKA";
    const std::string suits = "cdhs";
    std::vector<uint8_t> codes;
    for (size_t i = 0; i + 1 < text.size(); i += 3) {
        codes.push_back(static_cast<uint8_t>(ranks.find(text[i]) * 4 + suits.find(text[i + 1])));
    }
    return codes;
}

HandStrength strength(const std::string& text) {
    return evaluateStrength(hand(text));
}

TEST(HandStrength, OrdersHandsIncludingKickers) {
    struct Case {
        const char* better;
        const char* worse;
    };
    const Case cases[] = {
        {"Ah Kh Qh Jh Th", "9s 9h 9d 9c Ah"},  // straight flush over four of a kind
        {"5d 4d 3d 2d Ad", "Ks Kh Kd Kc 2h"},  // the wheel flush is still a straight flush
        {"6c 5d 4h 3s 2c", "5c 4d 3h 2s Ac"},  // six-high straight over the wheel
        {"Ac Ad Kh Ks 3c", "Ac Ad Kh Ks 2c"},  // two pair: the kicker decides
        {"Ac Kc 9c 7c 3c", "Ad Kd 9d 7d 2d"},  // flush against flush, by the lowest card
        {"Qs Qh 5d 4c 3s", "Js Jh Ad Kc Qd"},  // a higher pair beats better kickers
        {"2s 2h 2d 3c 3s", "As Ah Ad Kc Qs"},  // full house over three aces
        {"As Kh 9d 4c 2s 3h 5c", "As Kh 9d 4c 2s 3h Jc"},  // 7 cards: the wheel over a high card
        {"Ts 9s 8s 7s 6s 5s 4s", "Ts 9s 8s 7s 2d 5s 4s"},  // the best five of seven
    };
    for (const Case& c : cases) {
        EXPECT_GT(strength(c.better), strength(c.worse)) << c.better << " vs " << c.worse;
    }
    EXPECT_EQ(strength("Ac Kd 9h 7s 3c"), strength("Ad Kh 9s 7c 3d"));  // suits never decide
    EXPECT_EQ(strengthCategory(strength("Ah Kh Qh Jh Th")), StrengthCategory::kStraightFlush);
    EXPECT_EQ(strengthCategory(strength("Ks Kh Kd 3c 3s 9h 2d")), StrengthCategory::kFullHouse);
}

TEST(HandStrength, IgnoresWhatIsNoCardAndNeedsFive) {
    EXPECT_EQ(evaluateStrength(hand("Ah Kh Qh Jh")), 0u);
    std::vector<uint8_t> withJunk = hand("Ah Kh Qh Jh Th");
    const HandStrength clean = evaluateStrength(withJunk);
    withJunk.insert(withJunk.begin(), {52, 200, static_cast<uint8_t>(withJunk[0])});
    EXPECT_EQ(evaluateStrength(withJunk), clean);
    // A repeated card counts once: four distinct cards are no hand.
    EXPECT_EQ(evaluateStrength(hand("Ah Ah Kh Qh Jh")), 0u);
}

// Codes straight off the wire: any length, repeats, face-down cards and junk bytes mixed in
// anywhere, and hands that are all suited or all of few ranks, where flushes, straights and
// sets crowd together.
TEST(HandStrength, MatchesTheSimpleReferenceOnMessyInput) {
    std::mt19937 random(0x5eed);
    struct Draw {
        const char* what;
        int minLength, maxLength;
        int codeCount;  // codes drawn from 0 .. codeCount - 1 (52 and up are not cards)
        int suitsUsed;
        int ranksUsed;
    };
    const Draw draws[] = {
        {"clean five to seven", 5, 7, 52, 4, 13},
        {"any length with junk", 0, 12, 64, 4, 13},
        {"bytes 0 to 255", 4, 10, 256, 4, 13},
        {"two suits", 5, 9, 52, 2, 13},
        {"few ranks", 5, 9, 52, 4, 6},
    };
    for (const Draw& draw : draws) {
        for (int n = 0; n < 20'000; ++n) {
            std::vector<uint8_t> cards(
                std::uniform_int_distribution<int>(draw.minLength, draw.maxLength)(random));
            for (uint8_t& code : cards) {
                int value = std::uniform_int_distribution<int>(0, draw.codeCount - 1)(random);
                if (value < kCardCount) {
                    value = (kRankAce - value / 4 % draw.ranksUsed) * 4 + value % draw.suitsUsed;
                }
                code = static_cast<uint8_t>(value);
            }
            ASSERT_EQ(evaluateStrength(cards), referenceStrength(cards))
                << draw.what << ": "
                << ::testing::PrintToString(std::vector<int>(cards.begin(), cards.end()));
        }
    }
}

}  // namespace
