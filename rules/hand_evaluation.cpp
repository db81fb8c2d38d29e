#include "rules/hand_evaluation.h"

#include <array>
#include <bit>
#include <cstdint>

#include "rules/card.h"

// The hand is held as bit sets: one bit per card code, and per suit one bit per rank. Each step
// of the classification is then a few mask operations on fixed-size data, so naming a seven-card
// hand costs tens of nanoseconds and no allocation (the tables name every hand they show, the
// server every showdown).

namespace {

using RankSet = uint32_t;  // bit r: rank r present

constexpr RankSet kAceToFiveRanks = (1u << kRankAce) | 0xFu;
constexpr RankSet kAceHighRanks = 0x1Fu << 8;  // ace, king, queen, jack, 10

int highestRank(RankSet set) {
    return std::bit_width(set) - 1;
}

// Bit t is set when the ranks t, t-1, ..., t-4 are all in the set.
RankSet straightTops(RankSet set) {
    return set & (set << 1) & (set << 2) & (set << 3) & (set << 4);
}

// Per card code: its bit in the suits' rank fields (16 bits per suit), its bit among the cards,
// and one for its suit's counter. Three arrays rather than one of records, so that each is
// indexed by the code itself in the load's address, with nothing to compute first.
struct CodeTable {
    std::array<uint64_t, kCardCount> inSuit{};
    std::array<uint64_t, kCardCount> card{};
    std::array<uint32_t, kCardCount> suitCount{};
    constexpr CodeTable() {
        for (int c = 0; c < kCardCount; ++c) {
            inSuit[c] = uint64_t{1} << ((c % kSuitCount) * 16 + c / kSuitCount);
            card[c] = uint64_t{1} << c;
            suitCount[c] = 1u << (4 * (c % kSuitCount));
        }
    }
};
constexpr CodeTable kCodeTable;

// Up to seven codes the suit counters (4 bits each, from 3) cannot overflow; they count repeats
// too, so they only rule a flush out, and a hand they do not rule out is counted exactly.
constexpr size_t kMostCodesCounted = 7;
constexpr uint32_t kSuitCountersStart = 0x3333;
constexpr uint32_t kFiveInASuit = 0x8888;

// The ranks of each suit are cut from one word when they are asked for, and the suits are only
// counted when one may hold five: with no arrays to fill, the compiler keeps the whole hand in
// registers.
struct HandBits {
    uint64_t bySuit = 0;  // bit suit * 16 + rank
    uint64_t cards = 0;   // bit rank * 4 + suit
    bool mayHoldFiveOfASuit = false;
    RankSet present = 0;      // ranks with at least one card
    RankSet pairOrMore = 0;   // ranks with 2 or more cards
    RankSet threeOrMore = 0;  // ranks with 3 or more cards
    RankSet four = 0;         // ranks with all four cards

    explicit HandBits(const std::vector<int>& codes) {
        // A repeated code sets its bits again, and the loop carries nothing but ORs and an add
        // from card to card, in locals the compiler keeps in registers (members it would keep
        // on the stack). The usual sizes get a loop of fixed length, which the compiler unrolls.
        // A code that is not a card is skipped by a branch: in play there is none, so the
        // branch costs one fused compare, where clamping every code into the table cost three
        // instructions a card.
        uint64_t suitBits = 0, cardBits = 0;
        uint32_t suitCounters = kSuitCountersStart;
        const auto add = [&](int code) {
            if (static_cast<unsigned>(code) >= unsigned{kCardCount}) [[unlikely]] {
                return;
            }
            const auto c = static_cast<unsigned>(code);
            suitBits |= kCodeTable.inSuit[c];
            cardBits |= kCodeTable.card[c];
            suitCounters += kCodeTable.suitCount[c];
        };
        const auto addFixed = [&]<size_t N>() {
            for (size_t i = 0; i < N; ++i) add(codes[i]);
        };
        switch (codes.size()) {
            case 5:
                addFixed.template operator()<5>();
                break;
            case 6:
                addFixed.template operator()<6>();
                break;
            case 7:
                addFixed.template operator()<7>();
                break;
            default:
                for (int code : codes) add(code);
                break;
        }
        bySuit = suitBits;
        cards = cardBits;
        mayHoldFiveOfASuit = codes.size() > kMostCodesCounted || (suitCounters & kFiveInASuit) != 0;
        const RankSet a = suit(0), b = suit(1), c = suit(2), d = suit(3);
        present = a | b | c | d;
        const RankSet ab = a & b, cd = c & d;
        pairOrMore = ab | cd | ((a | b) & (c | d));
        threeOrMore = (ab & (c | d)) | (cd & (a | b));
        four = ab & cd;
    }

    RankSet suit(int s) const { return static_cast<RankSet>(bySuit >> (16 * s)) & 0x1FFFu; }
    // Only asked where a suit may hold five.
    int suitCount(int s) const { return std::popcount(suit(s)); }

    // The suits held in one rank, bit s for suit s.
    unsigned suitsOf(int rank) const { return static_cast<unsigned>(cards >> (4 * rank)) & 0xFu; }
    int lowestCodeOf(int rank) const { return rank * kSuitCount + std::countr_zero(suitsOf(rank)); }
    int highestCode() const { return std::bit_width(cards) - 1; }
};

// The result, appended straight to the caller's lists, which are emptied first; either may be
// absent. Each category's code adds a count of entries it knows, so no step depends on a count
// kept at run time: collecting the entries first and copying them out by their count took a
// fifth of the time, in branches on the count as unpredictable as the category. With the
// lists' storage kept, push_back stores without allocating.
struct MadeHand {
    std::vector<int>* cards;
    std::vector<int>* ranks;

    // One list given for both ends up with the ranks, as when each was written in turn.
    MadeHand(std::vector<int>* cardList, std::vector<int>* rankList)
        : cards(cardList == rankList ? nullptr : cardList), ranks(rankList) {
        if (cards != nullptr) {
            cards->clear();
        }
        if (ranks != nullptr) {
            ranks->clear();
        }
    }
    void addCard(int code) {
        if (cards != nullptr) {
            cards->push_back(code);
        }
    }
    void addRank(int rank) {
        if (ranks != nullptr) {
            ranks->push_back(rank);
        }
    }

    // The cards of the rank in ascending code order, at most `limit` of them.
    void addCardsOf(const HandBits& hand, int rank, int limit) {
        unsigned suits = hand.suitsOf(rank);
        for (; suits != 0 && limit > 0; suits &= suits - 1, --limit) {
            addCard(rank * kSuitCount + std::countr_zero(suits));
        }
    }
    void addSuitedRun(int top, int suit) {
        for (int rank = top; rank > top - 5; --rank) {
            addCard(rank * kSuitCount + suit);
            addRank(rank);
        }
    }
    void addAceToFiveOfSuit(int suit) {
        for (int rank : {kRankAce, 0, 1, 2, 3}) {
            addCard(rank * kSuitCount + suit);
            addRank(rank);
        }
    }
};

int firstSuitHolding(const HandBits& hand, RankSet ranks) {
    for (int s = 0; s < kSuitCount; ++s) {
        if ((hand.suit(s) & ranks) == ranks) {
            return s;
        }
    }
    return -1;
}

int firstSuitWithFive(const HandBits& hand) {
    if (!hand.mayHoldFiveOfASuit) {
        return -1;
    }
    for (int s = 0; s < kSuitCount; ++s) {
        if (hand.suitCount(s) >= 5) {
            return s;
        }
    }
    return -1;
}

// The straight the hand shows: the highest run of five or more consecutive ranks, described by
// the tops of the five-rank windows inside it. Game type 7 takes ace-2-3-4-5 over any straight
// that is not ace-high.
struct Run {
    RankSet windowTops = 0;  // empty: no straight
    bool aceToFive = false;
    int top() const { return highestRank(windowTops); }
};

Run findRun(const HandBits& hand, int gameType) {
    Run run;
    const RankSet tops = straightTops(hand.present);
    if (tops != 0) [[unlikely]] {
        const int top = highestRank(tops);
        // Only the windows joined to the top one: a lower, separate run does not count.
        const RankSet gapsBelow = ~tops & ((RankSet{1} << top) - 1);
        run.windowTops = tops & ~((RankSet{2} << highestRank(gapsBelow)) - 1);
    }
    const bool holdsAceToFive = (hand.present & kAceToFiveRanks) == kAceToFiveRanks;
    const bool preferAceToFive =
        run.windowTops == 0 || (gameType == kGameTypeBigTwo && run.top() != kRankAce);
    if (holdsAceToFive && preferAceToFive) [[unlikely]] {
        run.windowTops = RankSet{1} << 3;  // its five-high window stands for ace-2-3-4-5
        run.aceToFive = true;
    }
    return run;
}

// A straight flush inside the run, or -1. Suits are tried in order, the highest window first.
int straightFlushInRun(const HandBits& hand, const Run& run, int* topOut) {
    if (!hand.mayHoldFiveOfASuit) {
        return -1;
    }
    for (int s = 0; s < kSuitCount; ++s) {
        const RankSet suited = run.windowTops & straightTops(hand.suit(s));
        if (suited != 0) {
            *topOut = highestRank(suited);
            return s;
        }
    }
    return -1;
}

int classifyStraightFlush(const HandBits& hand, const Run& run, int gameType, MadeHand& made) {
    if (run.aceToFive) {
        const int suit = firstSuitHolding(hand, kAceToFiveRanks);
        if (suit >= 0) {
            made.addAceToFiveOfSuit(suit);
            return kHandStraightFlushAceToFive;
        }
        return -1;
    }
    if (run.top() == kRankAce) {
        const int suit = firstSuitHolding(hand, kAceHighRanks);
        if (suit >= 0) {
            made.addSuitedRun(kRankAce, suit);
            return kHandRoyalStraightFlush;
        }
    }
    int top = 0;
    const int suit = straightFlushInRun(hand, run, &top);
    if (suit >= 0) {
        made.addSuitedRun(top, suit);
        return gameType == kGameTypeBigTwo ? kHandStraightFlushAceToFive : kHandStraightFlush;
    }
    // A higher plain straight must not hide an ace-2-3-4-5 straight flush (ace-2-3-4-5 of one
    // suit with an odd 6 is a straight flush, not a flush).
    const int wheelSuit = firstSuitHolding(hand, kAceToFiveRanks);
    if (wheelSuit >= 0) {
        made.addAceToFiveOfSuit(wheelSuit);
        return kHandStraightFlushAceToFive;
    }
    return -1;
}

int classifyStraight(const HandBits& hand, const Run& run, MadeHand& made) {
    if (run.aceToFive) {
        for (int rank : {kRankAce, 0, 1, 2, 3}) {
            made.addCard(hand.lowestCodeOf(rank));
        }
        for (int rank : {kRankAce, 3, 2, 1, 0}) {
            made.addRank(rank);
        }
        return kHandStraightAceToFive;
    }
    const int top = run.top();
    for (int rank = top; rank > top - 5; --rank) {
        made.addCard(hand.lowestCodeOf(rank));
        made.addRank(rank);
    }
    return top == kRankAce ? kHandStraightAceHigh : kHandStraight;
}

// The categories are tried from the highest down. All but the last few are rare in random
// hands (under one in twelve of seven cards, far fewer of five), so they are marked unlikely:
// the usual hand then runs straight through without taken branches.
int classify(const HandBits& hand, int gameType, MadeHand& made) {
    const Run run = findRun(hand, gameType);
    if (run.windowTops != 0) [[unlikely]] {
        const int straightFlush = classifyStraightFlush(hand, run, gameType, made);
        if (straightFlush >= 0) {
            return straightFlush;
        }
    }
    if (hand.four != 0) [[unlikely]] {
        const int four = highestRank(hand.four);
        made.addCardsOf(hand, four, 4);
        made.addRank(four);
        return kHandFourCard;
    }
    const int three = hand.threeOrMore != 0 ? highestRank(hand.threeOrMore) : -1;
    if (three >= 0) [[unlikely]] {
        const RankSet otherPairs = hand.pairOrMore & ~(RankSet{1} << three);
        if (otherPairs != 0) {
            const int pair = highestRank(otherPairs);
            made.addCardsOf(hand, three, 3);
            made.addCardsOf(hand, pair, 2);
            made.addRank(three);
            made.addRank(pair);
            return kHandFullHouse;
        }
    }
    const int flushSuit = firstSuitWithFive(hand);
    if (flushSuit >= 0) [[unlikely]] {
        RankSet ranks = hand.suit(flushSuit);
        for (int i = 0; i < 5; ++i) {
            const int rank = highestRank(ranks);
            ranks &= ~(RankSet{1} << rank);
            made.addCard(rank * kSuitCount + flushSuit);
            made.addRank(rank);
        }
        return kHandFlush;
    }
    if (run.windowTops != 0) [[unlikely]] {
        return classifyStraight(hand, run, made);
    }
    if (three >= 0) [[unlikely]] {
        made.addCardsOf(hand, three, 3);
        made.addRank(three);
        return kHandTriple;
    }
    RankSet pairs = hand.pairOrMore;
    if (pairs != 0) {
        const int high = highestRank(pairs);
        made.addCardsOf(hand, high, 2);
        made.addRank(high);
        pairs &= ~(RankSet{1} << high);
        if (pairs == 0) {
            return kHandOnePair;
        }
        const int second = highestRank(pairs);
        made.addCardsOf(hand, second, 2);
        made.addRank(second);
        return kHandTwoPair;
    }
    if (hand.present != 0) {
        const int highest = hand.highestCode();
        made.addCard(highest);
        made.addRank(highest / kSuitCount);
    }
    return kHandHighCard;
}

}  // namespace

int CheckMade_Poker(const std::vector<int>& cards, std::vector<int>* madeCards,
                    std::vector<int>* madeRanks, int gameType) {
    const HandBits hand(cards);
    MadeHand made(madeCards, madeRanks);
    return classify(hand, gameType, made);
}

bool CompareCard_Poker(int first, int second) {
    return first > second;
}

bool CompareCard_Pattern(int first, int second) {
    const int firstSuit = first % kSuitCount;
    const int secondSuit = second % kSuitCount;
    if (firstSuit != secondSuit) {
        return firstSuit < secondSuit;
    }
    return first < second;
}
