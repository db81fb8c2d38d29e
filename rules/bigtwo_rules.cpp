/*
 * Decides what may be played in Big Two and which play beats another, and supplies the card
 * orders, hand names and loss multiplier that go with it. canDownCard has evaluateBigTwoPlay
 * classify the selected cards through CheckMade_Poker, then compares the result with the table by
 * code, by rank strengths and last by the cards themselves. A jokbo below 0 means no combination,
 * both for a play and for the table. Nothing is kept between calls; the caller holds the table.
 */
#include "rules/bigtwo_rules.h"

#include <algorithm>
#include <array>

#include "rules/card.h"
#include "rules/hand_evaluation.h"

namespace {

// How many cards a combination of this evaluator code takes: 0 for none (two pairs, or a
// table code that puts no condition).
int cardsFor(int jokbo) {
    switch (jokbo) {
        case kHandHighCard:
            return 1;
        case kHandOnePair:
            return 2;
        case kHandTriple:
            return 3;
        default:
            // Relies on the order of the evaluator's codes: from the lowest straight up, they all
            // take five cards.
            return jokbo >= kHandStraightAceToFive ? 5 : 0;
    }
}

bool isPlayableCount(std::size_t n) {
    return n == 1 || n == 2 || n == 3 || n == 5;
}

bool allDistinctCards(const std::vector<int>& cards) {
    std::array<bool, kCardCount> seen{};
    for (int code : cards) {
        // The code is checked first because it indexes the array.
        if (!isCardCode(code) || seen[code]) {
            return false;
        }
        seen[code] = true;
    }
    return true;
}

// Expects the evaluator's order, with the ace first and then rank 0, the two. The size test guards
// both indexes.
bool isAceToFiveStraightFlush(int jokbo, const std::vector<int>& ranks) {
    return jokbo == kHandStraightFlushAceToFive && ranks.size() >= 2 && ranks[0] == kRankAce &&
           ranks[1] == 0;
}

// The ranks that decide between two combinations of one code, most significant first, as
// Big Two strengths.
std::vector<int> comparisonKey(int jokbo, const std::vector<int>& ranks) {
    if (isAceToFiveStraightFlush(jokbo, ranks)) {
        // Five-high, with the ace below the three: the lowest straight flush.
        return {3, 2, 1, 0, -1};
    }
    std::vector<int> key;
    key.reserve(ranks.size());
    for (int rank : ranks) {
        key.push_back(bigTwoRankStrength(rank));
    }
    // With an ace and a two in the flush, the sort brings the two to the front, as it outranks the
    // ace in Big Two.
    if (jokbo == kHandFlush) {
        // The evaluator lists a flush ace-high; Big Two reads it from its strongest card.
        std::sort(key.begin(), key.end(), std::greater<>());
    }
    return key;
}

// +1 when the first decides for itself, -1 against, 0 when equal.
int compareKeys(const std::vector<int>& first, const std::vector<int>& second) {
    // Entries beyond the shorter list are ignored.
    const std::size_t n = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (first[i] != second[i]) {
            return first[i] > second[i] ? 1 : -1;
        }
    }
    return 0;
}

// Between equal ranks the lower code (the stronger suit) wins.
int compareCardLists(const std::vector<int>& first, const std::vector<int>& second) {
    const std::size_t n = std::min(first.size(), second.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (first[i] != second[i]) {
            // The sense is opposite to compareKeys: here the smaller number wins. Positions are
            // compared pairwise, so both lists must be in the evaluator's order.
            return first[i] < second[i] ? 1 : -1;
        }
    }
    return 0;
}

}  // namespace

int bigTwoCardStrength(int code) {
    if (!isCardCode(code)) {
        return -1;
    }
    // Rank outweighs suit, and suit 0 is the strongest. With four suits, rank strength 3 and suit
    // 1 give (3 - 1) * 4 + (4 - 1 - 1) = 10.
    return (bigTwoRankStrength(getCardRank(code)) - 1) * kSuitCount +
           (kSuitCount - 1 - getCardSuit(code));
}

BigTwoTable evaluateBigTwoPlay(const std::vector<int>& cards) {
    BigTwoTable play;
    if (!isPlayableCount(cards.size()) || !allDistinctCards(cards)) {
        return play;
    }
    const int jokbo = CheckMade_Poker(cards, &play.cards, &play.ranks, kGameTypeBigTwo);
    // Each selected card must belong to the combination: five cards holding just a pair need 2,
    // not 5, and are refused. The lists are cleared because the evaluator may have filled them.
    if (cardsFor(jokbo) != static_cast<int>(cards.size())) {
        play.cards.clear();
        play.ranks.clear();
        return play;
    }
    play.jokbo = jokbo;
    return play;
}

bool canDownCard(const std::vector<int>& selected, const BigTwoTable& table) {
    const int needed = cardsFor(table.jokbo);
    // An empty table needs 0, which leaves the count to evaluateBigTwoPlay.
    if (needed != 0 && static_cast<int>(selected.size()) != needed) {
        return false;
    }
    const BigTwoTable play = evaluateBigTwoPlay(selected);
    if (play.jokbo < 0) {
        return false;
    }
    // The counts already agree, so a higher code wins outright, such as a flush over a straight.
    if (table.jokbo < 0 || play.jokbo > table.jokbo) {
        return true;
    }
    if (play.jokbo < table.jokbo) {
        return false;
    }
    const int byRanks =
        compareKeys(comparisonKey(play.jokbo, play.ranks), comparisonKey(table.jokbo, table.ranks));
    if (byRanks != 0) {
        return byRanks > 0;
    }
    // Strictly greater, so a play equal to the table does not beat it.
    return compareCardLists(play.cards, table.cards) > 0;
}

std::string bigTwoJokboText(int type, const std::vector<int>& ranks) {
    std::string rankText;
    if (!ranks.empty()) {
        const int r = ranks.front();
        switch (r) {
            case 9:
                rankText = "J";
                break;
            case 10:
                rankText = "Q";
                break;
            case 11:
                rankText = "K";
                break;
            case 12:
                rankText = "Ace";
                break;
            default:
                // Rank 0 prints as 2 and rank 8 as 10; the faces and the ace are handled above.
                rankText = std::to_string(r + 2);
        }
        rankText += ' ';
    }
    switch (type) {
        case 0:
            return rankText + "High Card";
        case 1:
            return rankText + "One Pair";
        case 2:
            return rankText + "Two Pair";
        case 3:
            return rankText + "Triple";
        case 4:
        case 5:
        case 6:
        case 7:
            return rankText + "Straight";
        case 9:
            return rankText + "Full House";
        case 10:
            return rankText + "Four Card";
        case 8:
            return "[" + rankText + "] Flush";
        case 11:
        case 12:
        case 13:
            return "[" + rankText + "] Straight Flush";
        case 14:
            return "[" + rankText + "] Royal Straight Flush";
        default:
            // An unknown type gives the rank alone, or an empty string without ranks.
            return rankText;
    }
}

void sortByNumber(std::vector<int>& cards) {
    std::sort(cards.begin(), cards.end(),
              [](int a, int b) { return bigTwoCardStrength(a) < bigTwoCardStrength(b); });
}

void sortByPattern(std::vector<int>& cards) {
    std::sort(cards.begin(), cards.end(), [](int a, int b) {
        // Groups by suit, with the weakest card first inside each group.
        if (getCardSuit(a) != getCardSuit(b)) {
            return getCardSuit(a) < getCardSuit(b);
        }
        return bigTwoCardStrength(a) < bigTwoCardStrength(b);
    });
}

int bigTwoLossMultiplier(const std::vector<int>& cardsLeft) {
    int multiplier = 1;
    for (int code : cardsLeft) {
        // Rank 0 is the two, and each one left doubles the loss. Eleven cards with two twos give 2
        // * 2 * 2 = 8; an empty hand gives 1.
        if (isCardCode(code) && getCardRank(code) == 0) {
            multiplier *= 2;
        }
    }
    if (cardsLeft.size() >= 10) {
        multiplier *= 2;
    }
    return multiplier;
}
