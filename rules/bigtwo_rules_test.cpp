/*
 * Checks the Big Two rules from outside, with hands written as text such as "7d 7s" and turned
 * into card codes by cards(). The letters c, d, h and s are suits 0 to 3, so c is the strongest
 * suit and s the weakest. Play cases share one parameterized test: the hand on the table goes
 * through the evaluator, the selected one goes to canDownCard as bare codes, and the answer is
 * compared with the expected one. Plain tests cover bad codes, evaluated combinations, card
 * strengths, labels, sorting and the loss multiplier.
 */
#include "rules/bigtwo_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/hand_evaluation.h"
#include "rules/testing/card_text.h"

namespace {

using rules::testing::cards;

// The table as the client keeps it: the evaluator's view of the last reported play.
BigTwoTable tableOf(const std::string& played) {
    BigTwoTable table;
    // The evaluator names even an empty hand a high card, so an empty table must skip it and keep
    // jokbo at -1.
    if (!played.empty()) {
        // The evaluator is called directly, without the size and repeat checks of
        // evaluateBigTwoPlay. For this game type it gives 2d 3d 4d 5d 6d and As 2s 3s 4s 5s the
        // same code, kHandStraightFlushAceToFive, so only the lists tell those two apart.
        table.jokbo = CheckMade_Poker(cards(played), &table.cards, &table.ranks, kGameTypeBigTwo);
    }
    return table;
}

// One play and its expected verdict. The strings become std::string arguments, so an empty hand is
// written "" and must not be a null pointer.
struct PlayCase {
    const char* name;
    const char* table;  // "" for an empty table
    const char* selected;
    bool allowed;
};

class CanDownCard : public ::testing::TestWithParam<PlayCase> {};

// Gives the test its suffix, so names must be unique within one instantiation and hold only
// letters, digits and underscores, or googletest rejects them.
std::string caseName(const ::testing::TestParamInfo<PlayCase>& info) {
    return info.param.name;
}

TEST_P(CanDownCard, DecidesWhetherTheSelectionBeatsTheTable) {
    const PlayCase& c = GetParam();
    EXPECT_EQ(canDownCard(cards(c.selected), tableOf(c.table)), c.allowed)
        << "table [" << c.table << "] selected [" << c.selected << "]";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Leading, CanDownCard, ::testing::Values(
    PlayCase{"Single", "", "3s", true},
    PlayCase{"Pair", "", "3s 3c", true},
    PlayCase{"Triple", "", "9s 9c 9d", true},
    PlayCase{"Straight", "", "3s 4c 5d 6h 7s", true},
    PlayCase{"Flush", "", "3h 8h Th Qh 2h", true},
    PlayCase{"FullHouse", "", "9s 9c 9d 4h 4s", true},
    PlayCase{"FourWithAFifthCard", "", "9s 9c 9d 9h 4s", true},
    PlayCase{"StraightFlush", "", "3d 4d 5d 6d 7d", true},
    PlayCase{"NothingSelected", "", "", false},
    PlayCase{"TwoUnmatchedCards", "", "3s 4s", false},
    PlayCase{"ThreeCardsThatAreNoTriple", "", "9s 9c 4d", false},
    PlayCase{"TwoPairs", "", "9s 9c 4d 4h", false},
    PlayCase{"FourOfAKindAlone", "", "9s 9c 9d 9h", false},
    PlayCase{"TwoPairsWithAFifthCard", "", "9s 9c 4d 4h Ks", false},
    PlayCase{"FiveCardsOfNoHand", "", "3s 5c 8d Th Ks", false},
    PlayCase{"TripleWithTwoOddCards", "", "9s 9c 9d 4h Ks", false},
    PlayCase{"SixCardStraight", "", "3s 4c 5d 6h 7s 8s", false},
    PlayCase{"JackToTwoIsNoStraight", "", "Js Qc Kd Ah 2s", false}
), caseName);

// Within a kind, rank decides before suit: 8s beats 7d although s is the weakest suit. Equal pairs
// go to the one holding the strongest suit, so 7c 7h beats 7d 7s. Equal straights look at the top
// card alone: 7c beats 7s, while 7h loses to 7d. Twos count as 13 against the ace's 12, which puts
// a full house of twos above one of aces.
INSTANTIATE_TEST_SUITE_P(Beating, CanDownCard, ::testing::Values(
    PlayCase{"PairOfTwosOverPairOfAces", "As Ah", "2s 2h", true},
    PlayCase{"PairOfKingsUnderPairOfAces", "As Ah", "Ks Kh", false},
    PlayCase{"PairWithTheStrongestSuitWins", "7d 7s", "7c 7h", true},
    PlayCase{"PairWithoutTheStrongerTopCardLoses", "7c 7s", "7d 7h", false},
    PlayCase{"StrongerSuitOfTheSameSingle", "7d", "7c", true},
    PlayCase{"WeakerSuitOfTheSameSingleSuit2", "7d", "7h", false},
    PlayCase{"WeakerSuitOfTheSameSingleSuit3", "7d", "7s", false},
    PlayCase{"AnyHigherSingle", "7d", "8s", true},
    PlayCase{"TwoOverAce", "Ac", "2s", true},
    PlayCase{"AceUnderTwo", "2s", "Ac", false},
    PlayCase{"LowerSingle", "7d", "6c", false},
    PlayCase{"SameCardAgain", "7d", "7d", false},
    PlayCase{"PairOnASingle", "7d", "9c 9d", false},
    PlayCase{"SingleOnAPair", "7d 7h", "9c", false},
    PlayCase{"TripleOfTwosOverTripleOfAces", "Ac Ad Ah", "2c 2d 2s", true},
    PlayCase{"LowerTriple", "Ac Ad Ah", "Kc Kd Ks", false},
    PlayCase{"FullHouseOnATriple", "5c 5d 5h", "9s 9c 9d 4h 4s", false},
    PlayCase{"FlushOverAnyStraight", "9s Tc Jd Qh Ks", "3h 4h 6h 8h 9h", true},
    PlayCase{"AceToFiveUnderAStraight", "3s 4c 5d 6h 7s", "Ah 2c 3d 4c 5h", false},
    PlayCase{"TenToAceOverAStraight", "9s Tc Jd Qh Ks", "Td Jc Qd Kc Ah", true},
    PlayCase{"HigherStraight", "3s 4c 5d 6h 7s", "4s 5c 6d 7h 8s", true},
    PlayCase{"SixHighStraightWithATwoUnderSevenHigh", "3s 4c 5d 6h 7s", "2h 3c 4d 5h 6s", false},
    PlayCase{"SameStraightStrongerTopSuit", "3s 4c 5d 6h 7s", "3h 4d 5c 6s 7c", true},
    PlayCase{"SameStraightWeakerTopSuit", "3s 4c 5d 6h 7d", "3h 4d 5c 6s 7h", false},
    PlayCase{"StraightUnderAFlush", "3h 4h 6h 8h 9h", "Td Jc Qd Kc Ah", false},
    PlayCase{"HigherFlush", "3h 4h 6h 8h Jh", "3d 4d 6d 8d Qd", true},
    PlayCase{"SameFlushRanksStrongerSuit", "3h 4h 6h 8h Jh", "3c 4c 6c 8c Jc", true},
    PlayCase{"FullOfTwosOverFullOfAces", "Ac Ad Ah 3c 3d", "2c 2d 2h 4c 4d", true},
    PlayCase{"FourOverAFullHouse", "2c 2d 2h 4c 4d", "3c 3d 3h 3s 4h", true},
    PlayCase{"FullHouseUnderFour", "3c 3d 3h 3s 4h", "2c 2d 2h 4c 4d", false},
    PlayCase{"StraightFlushOverFourTwos", "2c 2d 2h 2s 4h", "3d 4d 5d 6d 7d", true},
    PlayCase{"RoyalOverKingHighStraightFlush", "9d Td Jd Qd Kd", "Ts Js Qs Ks As", true}
), caseName);

// What a word-for-word reading got wrong (see bigtwo_rules.h).
INSTANTIATE_TEST_SUITE_P(Mended, CanDownCard, ::testing::Values(
    PlayCase{"FlushWithATwoOverAnAceHighFlush", "4h 6h 8h Qh Ah", "2d 3d 5d 7d 9d", true},
    PlayCase{"AceHighFlushUnderAFlushWithATwo", "2d 3d 5d 7d 9d", "4h 6h 8h Qh Ah", false},
    PlayCase{"TwoHighFlushesGoOnToTheNextCard", "2d 3d 5d 7d 9d", "2h 3h 5h 7h Th", true},
    PlayCase{"AceToFiveStraightFlushUnderKingHigh", "9d Td Jd Qd Kd", "As 2s 3s 4s 5s", false},
    PlayCase{"AceToFiveStraightFlushUnderSixHigh", "2d 3d 4d 5d 6d", "As 2s 3s 4s 5s", false},
    PlayCase{"SixHighStraightFlushOverAceToFive", "As 2s 3s 4s 5s", "2d 3d 4d 5d 6d", true},
    PlayCase{"AceToFiveStraightFlushOverFour", "2c 2d 2h 2s 4h", "As 2s 3s 4s 5s", true},
    PlayCase{"RepeatedCardIsNoPair", "", "7d 7d", false}
), caseName);
// clang-format on

TEST(CanDownCardCodes, RefusesCodesThatAreNoCards) {
    // An empty table takes any combination, so each refusal below must come from the selection
    // itself.
    const BigTwoTable empty;
    // Codes 28 to 31 are the four nines. With 31 repeated, the evaluator alone would merge the
    // double and name four of a kind, just as it would skip the 52 after the four twos 0 to 3.
    for (const std::vector<int>& selected : std::vector<std::vector<int>>{
             {52}, {-1}, {60}, {52, 52}, {7, 7}, {0, 1, 2, 3, 52}, {28, 29, 30, 31, 31}}) {
        EXPECT_FALSE(canDownCard(selected, empty)) << ::testing::PrintToString(selected);
    }
    // A table that a faulty report left at two pairs takes any size, but only a higher kind.
    BigTwoTable twoPairs = tableOf("9s 9c 4d 4h");
    // Only the direct evaluator call in tableOf can produce this state, since evaluateBigTwoPlay
    // answers -1 for two pairs.
    EXPECT_EQ(twoPairs.jokbo, kHandTwoPair);
    EXPECT_TRUE(canDownCard(cards("3s 3c 3d"), twoPairs));
    EXPECT_FALSE(canDownCard(cards("3s 3c"), twoPairs));
}

TEST(EvaluateBigTwoPlay, NamesTheCombinationOrNone) {
    const BigTwoTable flush = evaluateBigTwoPlay(cards("2d 3d 5d 7d 9d"));
    EXPECT_EQ(flush.jokbo, kHandFlush);
    // The nine is rank 7 and the two is rank 0, so the two comes last here although it is the
    // flush's strongest card in Big Two.
    EXPECT_EQ(flush.ranks, (std::vector<int>{7, 5, 3, 1, 0}));  // the evaluator's own lists
    const BigTwoTable none = evaluateBigTwoPlay(cards("9s 9c 4d 4h Ks"));
    // The evaluator finds two pairs in these five cards and fills both lists, so a refused play
    // has to drop the lists as well as the code.
    EXPECT_EQ(none.jokbo, -1);
    EXPECT_TRUE(none.cards.empty());
    EXPECT_TRUE(none.ranks.empty());
}

TEST(BigTwoCardStrength, RunsFromTheWeakestThreeToTheStrongestTwo) {
    // These two cards fix the ends of the scale; the comparisons below check that rank outweighs
    // suit and that h is weaker than d.
    EXPECT_EQ(bigTwoCardStrength(cards("3s")[0]), 0);
    EXPECT_EQ(bigTwoCardStrength(cards("2c")[0]), 51);
    EXPECT_LT(bigTwoCardStrength(cards("Ac")[0]), bigTwoCardStrength(cards("2s")[0]));
    EXPECT_LT(bigTwoCardStrength(cards("7h")[0]), bigTwoCardStrength(cards("7d")[0]));
    EXPECT_EQ(bigTwoCardStrength(52), -1);
    std::vector<bool> seen(52, false);
    for (int code = 0; code < 52; ++code) {
        const int s = bigTwoCardStrength(code);
        // The range is tested first so that seen[s] is never read out of bounds. With 52 codes and
        // 52 possible values, no repeat means that every strength is taken exactly once.
        ASSERT_TRUE(s >= 0 && s < 52 && !seen[s]) << code;
        seen[s] = true;
    }
}

struct LabelCase {
    int type;
    std::vector<int> ranks;
    const char* text;
};

// Rank r is shown as r + 2 up to 10, then as J, Q, K and Ace, so rank 8 gives "10". Later ranks
// are ignored: {10, 2} reads "Q Full House". The unknown type -1 leaves the rank and its trailing
// space.
TEST(BigTwoJokboText, NamesTheCombinationFromItsFirstRank) {
    const LabelCase cases[] = {
        {0, {12}, "Ace High Card"},
        {1, {5}, "7 One Pair"},
        {5, {8}, "10 Straight"},
        {8, {11}, "[K ] Flush"},
        {14, {12}, "[Ace ] Royal Straight Flush"},
        {0, {0}, "2 High Card"},
        {3, {9}, "J Triple"},
        {4, {12, 3, 2, 1, 0}, "Ace Straight"},
        {7, {12}, "Ace Straight"},
        {9, {10, 2}, "Q Full House"},
        {10, {1}, "3 Four Card"},
        {11, {12, 0, 1, 2, 3}, "[Ace ] Straight Flush"},
        {12, {7}, "[9 ] Straight Flush"},
        {2, {11, 7}, "K Two Pair"},
        {-1, {4}, "6 "},
    };
    for (const LabelCase& c : cases) {
        EXPECT_EQ(bigTwoJokboText(c.type, c.ranks), c.text) << c.type;
    }
}

TEST(SortHand, ByNumberAndByPatternInBigTwoOrder) {
    using rules::testing::cardText;
    auto text = [&](const std::vector<int>& codes) {
        std::string out;
        for (int c : codes) {
            out += (out.empty() ? "" : " ") + cardText(c);
        }
        return out;
    };
    std::vector<int> hand = cards("2c Ah 3s 3c Kd 2s 9h");
    sortByNumber(hand);
    EXPECT_EQ(text(hand), "3s 3c 9h Kd Ah 2s 2c");
    // Sorting by raw code within a suit would put 2c (code 0) before 3c (code 4); Big Two order
    // needs the two last in its suit.
    sortByPattern(hand);
    EXPECT_EQ(text(hand), "3c 2c Kd 9h Ah 3s 2s");
}

// The two doublings multiply: two twos give 4, and 11 cards left double that to 8. An empty hand
// keeps the neutral 1.
TEST(BigTwoLossMultiplier, DoublesPerTwoAndForTenCardsLeft) {
    struct Case {
        const char* hand;
        int multiplier;
    };
    const Case cases[] = {
        {"2c 2d 3s 4s 5s 6s 7s 8s 9s Ts Js", 8},  // two twos, 11 cards
        {"3s 4s 5s 6s 7s 8s 9s Ts Js", 1},        // no two, 9 cards
        {"2c 2d 2h 2s 3s 4s 5s 6s 7s 8s", 32},    // four twos, 10 cards
        {"2h 3s 4s 5s 6s 7s 8s 9s Ts", 2},        // one two, 9 cards
        {"3s 4s 5s 6s 7s 8s 9s Ts Js Qs", 2},     // 10 cards
        {"", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bigTwoLossMultiplier(cards(c.hand)), c.multiplier) << c.hand;
    }
}

}  // namespace
