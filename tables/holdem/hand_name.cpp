/*
 * Builds a seat's hand label by joining the rank names with commas and adding the words for the
 * category, with flushes and straight flushes in brackets. An unlisted category gives just the
 * ranks and a space.
 */
#include "tables/holdem/hand_name.h"

#include "rules/hand_evaluation.h"

namespace {

// Number ranks are offset by two: 0 gives "2" and 8 gives "10"; 9 to 12 are the named cards.
std::string rankName(int rank) {
    switch (rank) {
        case 9:
            return "J";
        case 10:
            return "Q";
        case 11:
            return "K";
        case 12:
            return "Ace";
        default:
            return std::to_string(rank + 2);
    }
}

}  // namespace

std::string GetJokboText(int category, const std::vector<int>& ranks) {
    std::string list;
    for (size_t i = 0; i < ranks.size(); ++i) {
        list += (i == 0 ? "" : ", ") + rankName(ranks[i]);
    }
    switch (category) {
        case kHandHighCard:
            return list + " High Card";
        case kHandOnePair:
            return list + " One Pair";
        case kHandTwoPair:
            return list + " Two Pair";
        case kHandTriple:
            return list + " Triple";
        // Four category values share the one straight label, as 11 to 13 share the straight flush
        // label.
        case 4:
        case 5:
        case 6:
        case 7:
            return list + " Straight";
        case kHandFlush:
            return "[" + list + " ] Flush";
        case kHandFullHouse:
            return list + " Full House";
        case kHandFourCard:
            return list + " Four Card";
        case 11:
        case 12:
        case 13:
            return "[" + list + " ] Straight Flush";
        case kHandRoyalStraightFlush:
            return "[" + list + " ] Royal Straight Flush";
        default:
            return list + " ";
    }
}
