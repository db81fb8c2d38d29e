#pragma once
// Names poker hands so the tables can show them and highlight their cards; the server decides
// every result. Card codes as in rules/card.h.

#include <vector>

// Categories returned by CheckMade_Poker (6 and 13 are never produced).
enum HandCategory {
    kHandHighCard = 0,
    kHandOnePair = 1,
    kHandTwoPair = 2,
    kHandTriple = 3,
    kHandStraightAceToFive = 4,
    kHandStraight = 5,
    kHandStraightAceHigh = 7,
    kHandFlush = 8,
    kHandFullHouse = 9,
    kHandFourCard = 10,
    kHandStraightFlushAceToFive = 11,  // also every straight flush of game type 7
    kHandStraightFlush = 12,
    kHandRoyalStraightFlush = 14,
};

// Game types: the game kinds of the tables that evaluate hands.
constexpr int kGameTypeHoldem = 6;
constexpr int kGameTypeBigTwo = 7;  // prefers ace-2-3-4-5 to any other straight

// Classifies the best hand among the cards and returns its category.
//
// madeCards receives the codes of the cards that make the hand, madeRanks the ranks that name
// it (no kickers); either may be null, both are replaced. Per category, madeRanks holds:
// high card its rank; pairs, triple, four card the rank(s) of the set, higher pair first; full
// house the triple's then the pair's rank; straights, flush and straight flushes five ranks
// from the top (ace-2-3-4-5 gives 12, 3, 2, 1, 0 as a straight and 12, 0, 1, 2, 3 as a straight
// flush, and its madeCards run ace, 2, 3, 4, 5).
//
// The cards are a set: a code that appears twice counts once, and anything that is not a card
// code (52 for a face-down card, negative or too large numbers from the network) is ignored.
// With no card left the result is high card with both lists empty. Any game type other than 7
// evaluates as Hold'em. The outputs reuse the caller's vector capacity: no allocation per call
// once they have held five entries.
int CheckMade_Poker(const std::vector<int>& cards, std::vector<int>* madeCards,
                    std::vector<int>* madeRanks, int gameType);

// True when the first code is greater: sorts cards descending by code (rank, then suit).
bool CompareCard_Poker(int first, int second);

// Orders cards by suit ascending and, within a suit, by code ascending (Big Two's suit sort).
bool CompareCard_Pattern(int first, int second);
