/*
 * Checks which category CheckMade_Poker gives a hand and which cards and ranks it lists for it,
 * and the order produced by the two card comparators. Hands are written as text and turned into
 * codes by one helper, so expected lists are compared in exact order as well as content. A table
 * of cases drives a single parameterised test through the categories. The plain tests after it
 * cover codes that are not cards, repeats, null outputs and output lists that alias the input. No
 * state passes from one test to another.
 */
#include "rules/hand_evaluation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// "As Td 2c": rank 23456789TJQKA, suit c d h s as 0 1 2 3.
std::vector<int> cards(const std::string& text) {
    static const std::string kRanks = "23456789TJQKA";
    static const std::string kSuits = "cdhs";
    std::vector<int> codes;
    std::istringstream in(text);
    std::string card;
    while (in >> card) {
        // The code is rank * 4 + suit, so 2c is 0, Td is 8 * 4 + 1 = 33 and As is 51. Both letters
        // must occur in the strings above, since the result of find is used unchecked.
        codes.push_back(static_cast<int>(kRanks.find(card[0]) * 4 + kSuits.find(card[1])));
    }
    return codes;
}

// One row of the table. The name becomes the suffix of the generated test, so it must be unique
// and usable as an identifier.
struct HandCase {
    const char* name;
    const char* hand;
    int gameType;
    int category;
    const char* madeCards;
    // Ranks run from 0 for a two to 12 for an ace. A pair, triple or four of a kind gives its rank
    // once, so kings and nines are {11, 7}, while straights and flushes list all five.
    std::vector<int> madeRanks;
};

// Instantiated under the prefix Categories, so its cases form the suite Categories/CheckMadePoker,
// apart from the plain tests below that use the bare name.
class CheckMadePoker : public ::testing::TestWithParam<HandCase> {};

TEST_P(CheckMadePoker, NamesTheHandAndItsCards) {
    const HandCase& c = GetParam();
    // Seven entries are more than the five cards a case can expect, so a list that is overwritten
    // but not shortened fails too.
    std::vector<int> made = {99, 99, 99, 99, 99, 99, 99};  // replaced, not appended to
    std::vector<int> ranks = {99};
    EXPECT_EQ(CheckMade_Poker(cards(c.hand), &made, &ranks, c.gameType), c.category);
    EXPECT_EQ(made, cards(c.madeCards));
    EXPECT_EQ(ranks, c.madeRanks);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Categories, CheckMadePoker, ::testing::Values(
    HandCase{"HighCard", "2c 7d 9h Js Kc 4d 3h", 6, 0, "Kc", {11}},
    HandCase{"OnePair", "2c 7d 9h Js Kc 9s 3h", 6, 1, "9h 9s", {7}},
    HandCase{"TwoPairOfThreeTakesTheHighest", "2c 2d 9h 9s Kc Kd 3h", 6, 2, "Kc Kd 9h 9s", {11, 7}},
    HandCase{"Triple", "5c 5d 5h Js Kc 2d 9h", 6, 3, "5c 5d 5h", {3}},
    HandCase{"StraightOverTriple", "5c 5d 5h 6s 7c 8d 9h", 6, 5, "9h 8d 7c 6s 5c", {7, 6, 5, 4, 3}},
    HandCase{"LongRunShowsItsTopFive", "3c 4d 5h 6s 7c 8d 9h", 6, 5, "9h 8d 7c 6s 5h",
             {7, 6, 5, 4, 3}},
    HandCase{"AceToFiveWithAPairOfNines", "Ac 2d 3h 4s 5c 9d 9h", 6, 4, "Ac 2d 3h 4s 5c",
             {12, 3, 2, 1, 0}},
    HandCase{"HoldemTakesTheSixHighStraight", "Ac 2d 3h 4s 5c 6d", 6, 5, "6d 5c 4s 3h 2d",
             {4, 3, 2, 1, 0}},
    HandCase{"BigTwoPrefersAceToFive", "Ac 2d 3h 4s 5c 6d", 7, 4, "Ac 2d 3h 4s 5c",
             {12, 3, 2, 1, 0}},
    HandCase{"AceHighStraight", "Ac Kd Qh Js Tc", 6, 7, "Ac Kd Qh Js Tc", {12, 11, 10, 9, 8}},
    HandCase{"FlushOfSixTakesTheTopFive", "2h 5h 7h 9h Jh Kh 3c", 6, 8, "Kh Jh 9h 7h 5h",
             {11, 9, 7, 5, 3}},
    HandCase{"FlushOverStraight", "4h 5h 6h 7h Th 8c", 6, 8, "Th 7h 6h 5h 4h", {8, 5, 4, 3, 2}},
    HandCase{"TwoTriplesMakeAFullHouse", "Kc Kd Kh 5c 5d 5s 2h", 6, 9, "Kc Kd Kh 5c 5d", {11, 3}},
    HandCase{"FullHouseOverFlush", "9h 9c 9d 2h 2c 6h Jh 4h", 6, 9, "9c 9d 9h 2c 2h", {7, 0}},
    HandCase{"FourCard", "7c 7d 7h 7s Kc Kd Kh", 6, 10, "7c 7d 7h 7s", {5}},
    HandCase{"StraightFlush", "5s 6s 7s 8s 9s Ts 2c", 6, 12, "Ts 9s 8s 7s 6s", {8, 7, 6, 5, 4}},
    HandCase{"StraightFlushBelowALongerStraight", "4h 5h 6h 7h 8h 9c Tc", 6, 12,
             "8h 7h 6h 5h 4h", {6, 5, 4, 3, 2}},
    HandCase{"StraightFlushOverFourCard", "9d 9c 9h 9s Td Jd Qd Kd", 6, 12, "Kd Qd Jd Td 9d",
             {11, 10, 9, 8, 7}},
    HandCase{"BigTwoStraightFlush", "5s 6s 7s 8s 9s", 7, 11, "9s 8s 7s 6s 5s", {7, 6, 5, 4, 3}},
    HandCase{"AceToFiveStraightFlush", "As 2s 3s 4s 5s 9d", 6, 11, "As 2s 3s 4s 5s",
             {12, 0, 1, 2, 3}},
    // A plain six-high straight must not hide the ace-to-five straight flush behind a flush.
    HandCase{"AceToFiveStraightFlushWithAnOddSix", "Ac 2c 3c 4c 5c 6d", 6, 11, "Ac 2c 3c 4c 5c",
             {12, 0, 1, 2, 3}},
    HandCase{"AceToFiveStraightFlushWithOddSixAndSeven", "2s 3s 4s 5s As 6c 7d", 6, 11,
             "As 2s 3s 4s 5s", {12, 0, 1, 2, 3}},
    HandCase{"SixHighStraightFlushOverAceToFive", "Ac 2c 3c 4c 5c 6c Kd", 6, 12,
             "6c 5c 4c 3c 2c", {4, 3, 2, 1, 0}},
    HandCase{"Royal", "Ah Kh Qh Jh Th 9h 2c", 6, 14, "Ah Kh Qh Jh Th", {12, 11, 10, 9, 8}},
    HandCase{"BigTwoRoyal", "Ah Kh Qh Jh Th", 7, 14, "Ah Kh Qh Jh Th", {12, 11, 10, 9, 8}},
    HandCase{"PocketPair", "Qc Qs", 6, 1, "Qc Qs", {10}},
    HandCase{"PocketCards", "Qc 3s", 6, 0, "Qc", {10}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Codes come from the server: anything that is not 0-51 is left out of the hand, never used as
// an index; a code repeated counts once.
TEST(CheckMadePoker, IgnoresCodesThatAreNotCardsAndRepeatedCodes) {
    // Includes the values just outside the range at both ends, -1 and 52, and the extremes of int.
    const std::vector<int> junk = {INT_MIN, -1, 52, 53, 255, INT_MAX};
    const std::vector<int> hand = cards("Ac Kd Qh Js Tc");
    std::vector<int> mixed = hand;
    // The junk goes between the king and the queen, so the straight is found only if reading
    // carries on past it. With the repeated ace the hand has twelve codes.
    mixed.insert(mixed.begin() + 2, junk.begin(), junk.end());
    mixed.push_back(hand[0]);
    for (int gameType : {kGameTypeHoldem, kGameTypeBigTwo}) {
        std::vector<int> made, ranks;
        EXPECT_EQ(CheckMade_Poker(mixed, &made, &ranks, gameType), kHandStraightAceHigh);
        EXPECT_EQ(made, hand);
        EXPECT_EQ(ranks, (std::vector<int>{12, 11, 10, 9, 8}));
    }
    // Both lists start filled, so the empty results expected below show that they are cleared even
    // when there is nothing to list.
    std::vector<int> made = {1}, ranks = {1};
    // Counting the repeat twice would make this a pair of aces.
    EXPECT_EQ(CheckMade_Poker(cards("As As"), &made, &ranks, 6), kHandHighCard);
    EXPECT_EQ(made, cards("As"));
    // A hand without cards gets the same category as a high card; only the empty lists tell the
    // two apart.
    for (const std::vector<int>& nothing : {std::vector<int>{}, junk}) {
        EXPECT_EQ(CheckMade_Poker(nothing, &made, &ranks, 6), kHandHighCard);
        EXPECT_TRUE(made.empty());
        EXPECT_TRUE(ranks.empty());
    }
}

// Five to seven codes take a path of their own: a code that is not a card is left out there
// too, wherever it sits, and the rest named as they would be without it.
TEST(CheckMadePoker, LeavesOutANonCardCodeAnywhereInAHandOfFiveToSeven) {
    // The order makes the answer depend on which card is lost. All seven are an ace-high straight;
    // without Tc they drop to a pair of nines, and without 9s the straight remains.
    const std::vector<int> dealt = cards("9s Ac 9d Kd Qh Js Tc");
    for (size_t size = 5; size <= dealt.size(); ++size) {
        for (size_t at = 0; at < size; ++at) {
            for (int junk : {-1, 52, INT_MAX}) {
                std::vector<int> hand(dealt.begin(), dealt.begin() + static_cast<long>(size));
                std::vector<int> without = hand;
                // The expected result comes from the same function, given the hand with that card
                // removed instead of replaced. For six and seven codes this reference hand still
                // has five or six cards.
                without.erase(without.begin() + static_cast<long>(at));
                hand[at] = junk;
                std::vector<int> made, ranks, wantMade, wantRanks;
                EXPECT_EQ(CheckMade_Poker(hand, &made, &ranks, kGameTypeHoldem),
                          CheckMade_Poker(without, &wantMade, &wantRanks, kGameTypeHoldem))
                    << size << " codes, " << junk << " at " << at;
                EXPECT_EQ(made, wantMade);
                EXPECT_EQ(ranks, wantRanks);
            }
        }
    }
}

TEST(CheckMadePoker, AcceptsNullOutputsAndAnyGameType) {
    EXPECT_EQ(CheckMade_Poker(cards("Ac 2d 3h 4s 5c 6d"), nullptr, nullptr, 7),
              kHandStraightAceToFive);
    // These cards hold both ace-to-five and six-high. Type 7 picks the former, while an unknown
    // type picks the latter, as type 6 does in the table.
    EXPECT_EQ(CheckMade_Poker(cards("Ac 2d 3h 4s 5c 6d"), nullptr, nullptr, INT_MIN),
              kHandStraight);
    std::vector<int> ranks;
    // Each output is optional on its own: the ranks are still written when the card list is null.
    EXPECT_EQ(CheckMade_Poker(cards("9c 9d 4h"), nullptr, &ranks, 6), kHandOnePair);
    EXPECT_EQ(ranks, std::vector<int>{7});
}

// The lists are written while the hand is named: a list that is also the hand, or one list for
// both, must still come out as if each were written in turn after the hand was read.
TEST(CheckMadePoker, OutputListsThatShareStorageWithTheHandOrEachOther) {
    // The lower pair comes first, so writing the kings to the front before the nines are read
    // would destroy 9c and 9d.
    std::vector<int> hand = cards("9c 9d Kh Ks 2c");
    EXPECT_EQ(CheckMade_Poker(hand, &hand, nullptr, 6), kHandTwoPair);
    EXPECT_EQ(hand, cards("Kh Ks 9c 9d"));

    std::vector<int> both = cards("9c 9d Kh Ks 2c");
    // The ranks are expected to be written last, so they replace the cards in the shared list.
    EXPECT_EQ(CheckMade_Poker(both, &both, &both, 6), kHandTwoPair);
    EXPECT_EQ(both, (std::vector<int>{11, 7}));
}

TEST(CardComparators, SortByCodeDescendingAndBySuitThenCode) {
    std::vector<int> hand = cards("3c As 3s Kd 2h");
    std::sort(hand.begin(), hand.end(), CompareCard_Poker);
    EXPECT_EQ(hand, cards("As Kd 3s 3c 2h"));
    // Starts from the descending order, where As precedes 3s, so the spades must swap to end up
    // ascending within their suit.
    std::sort(hand.begin(), hand.end(), CompareCard_Pattern);
    EXPECT_EQ(hand, cards("3c Kd 2h 3s As"));
    // std::sort needs a strict order: a comparator that returned true for equal codes would make
    // the sorts above undefined.
    EXPECT_FALSE(CompareCard_Poker(7, 7));
    EXPECT_FALSE(CompareCard_Pattern(7, 7));
}

}  // namespace
