#pragma once
// Big Two's combination rules, shared by the table (to refuse a play before it is sent) and the
// server (which decides). Pure functions over card codes (rules/card.h).
//
// Order of the cards: the two is the highest rank, then ace, king ... down to the three; within
// a rank suit 0 is the strongest and suit 3 the weakest. Combinations are those the hand
// evaluator names for game type 7 (rules/hand_evaluation.h): a single, a pair, a triple, or five
// cards that make a straight, flush, full house, four of a kind with a fifth card or a straight
// flush. A play must have as many cards as the play it beats.
//
// Rule-set choices kept from the table's rules:
// - Five-card hands rank straight < flush < full house < four of a kind < straight flush
//   (< royal straight flush); a higher kind beats a lower one whatever its cards.
// - Straights: ace-2-3-4-5 is the lowest, 10-J-Q-K-A the highest; 2-3-4-5-6 is a six-high
//   straight; J-Q-K-A-2 is no straight. Ties go to the top card's suit.
// - Flushes compare by their cards from the highest down, then by suit.
// - No combination beats one of another size (no "bombs").
//
// Mended where following the table's rules word for word gave plainly wrong results:
// - A flush's cards are compared in Big Two order: a flush holding a two beats an ace-high one.
// - The ace-2-3-4-5 straight flush is the lowest straight flush, as its plain straight is the
//   lowest straight (not the second highest, as its ace-first rank list would make it).
// - A selection with a repeated card or a code that is not a card (52, out of range) is no
//   play at all (the evaluator would ignore the bad codes and name what is left).
// - Sorting by number and by pattern puts the cards in Big Two order (threes first, twos
//   last), not in the evaluator's order that puts the twos first.

#include <string>
#include <vector>

// The combination on the table, as the hand evaluator returned it: -1 for an empty table.
struct BigTwoTable {
    int jokbo = -1;
    std::vector<int> cards;
    std::vector<int> ranks;
};

// A rank's strength in Big Two: the two (rank 0) counts as 13, above the ace (12).
constexpr int bigTwoRankStrength(int rank) {
    return rank == 0 ? 13 : rank;
}

// A card's strength, 0 (the three of suit 3) to 51 (the two of suit 0); -1 for a non-card.
int bigTwoCardStrength(int code);

// The combination the cards make: its evaluator code with the card and rank lists, or jokbo -1
// when the cards are no legal combination (wrong number of cards, two pairs, five cards that
// make no five-card hand, a repeated card or a non-card).
BigTwoTable evaluateBigTwoPlay(const std::vector<int>& cards);

// Whether the selection may be played on the table (an empty table takes any combination).
bool canDownCard(const std::vector<int>& selected, const BigTwoTable& table);

// The label of a combination: "Ace High Card", "7 One Pair", "[K ] Flush" ... (The Big Two
// table's GetJokboText; named apart from the Hold'em table's hand name, a global of that name.)
std::string bigTwoJokboText(int type, const std::vector<int>& ranks);

// The hand sorts of the slider: by number (Big Two order, weakest first) and by pattern (by
// suit 0 to 3, within a suit weakest first).
void sortByNumber(std::vector<int>& cards);
void sortByPattern(std::vector<int>& cards);

// The loser's multiplier: it doubles for every two left in the hand, and once more when ten or
// more cards are left.
int bigTwoLossMultiplier(const std::vector<int>& cardsLeft);
