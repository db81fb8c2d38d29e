// The full hand strength orders hands the way a dealer does, kickers included.

#include "rules/hand_strength.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

}  // namespace
