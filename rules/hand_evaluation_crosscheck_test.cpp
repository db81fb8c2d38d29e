// Checks CheckMade_Poker and evaluateStrength over every five-card hand and a seeded sample of
// six- and seven-card hands against two independent evaluators written here:
//  - a brute-force ranker (the best of all five-card subsets, standard poker order), which says
//    what a poker player would call the hand and which ranks name it;
//  - a step-by-step transcription of the classification rules the tables were built on, which
//    fixes madeCards, madeRanks and the Big Two rules for every hand those rules name correctly.
// The strength must equal the brute force's ranking spelled out in its own format (so two hands
// compare alike under both) and fall in the category CheckMade_Poker names for Hold'em.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "rules/hand_evaluation.h"
#include "rules/hand_strength.h"

namespace {

// ---------------------------------------------------------------- brute force

enum PokerClass {
    // The order matters: the class sits above the tie-break bits in rankFive's result, so a later
    // class beats an earlier one as a plain integer. The same numbers index kGroupSizes and form
    // the class bits in strengthOf.
    kHigh,
    kPair,
    kTwoPairs,
    kTrips,
    kStraightClass,
    kFlushClass,
    kFull,
    kQuads,
    kStraightFlushClass
};

// class << 20 | up to five 4-bit tie-break ranks, most significant first.
uint32_t rankFive(const int* c) {
    // A code holds its rank as code / 4 (0 to 12) and its suit as code % 4, so code 51 is rank 12,
    // suit 3.
    int ranks[5];
    bool flush = true;
    for (int i = 0; i < 5; ++i) {
        ranks[i] = c[i] / 4;
        flush = flush && (c[i] % 4 == c[0] % 4);
    }
    // Descending order puts equal ranks side by side, so the grouping below need only compare each
    // rank with the last group opened.
    std::sort(ranks, ranks + 5, [](int a, int b) { return a > b; });
    // Groups of equal ranks, then ordered by size and rank.
    int groupRank[5], groupSize[5], groups = 0;
    for (int i = 0; i < 5; ++i) {
        if (groups > 0 && groupRank[groups - 1] == ranks[i]) {
            ++groupSize[groups - 1];
        } else {
            groupRank[groups] = ranks[i];
            groupSize[groups++] = 1;
        }
    }
    // Insertion sort by group size. The strict comparison never swaps groups of equal size, so
    // they stay in descending rank order: ranks 12, 5, 5, 3, 3 give groups 12, 5, 3 and then 5, 3,
    // 12, the higher pair first and the kicker last.
    for (int i = 1; i < groups; ++i) {
        for (int j = i; j > 0 && groupSize[j] > groupSize[j - 1]; --j) {
            std::swap(groupSize[j], groupSize[j - 1]);
            std::swap(groupRank[j], groupRank[j - 1]);
        }
    }
    int straightTop = -1;
    // Only five distinct ranks can be a straight, and then a spread of 4 means they are
    // consecutive.
    if (groups == 5) {
        if (ranks[0] - ranks[4] == 4) {
            straightTop = ranks[0];
        } else if (ranks[0] == 12 && ranks[1] == 3) {
            // With five distinct ranks, an ace followed by 3 forces 12, 3, 2, 1, 0. Its top is 3,
            // not 12, which ranks it below the straight 4, 3, 2, 1, 0.
            straightTop = 3;
        }
    }
    uint32_t tie = 0;
    for (int i = 0; i < groups; ++i) {
        tie = tie << 4 | static_cast<uint32_t>(groupRank[i]);
    }
    // Fewer groups leave fewer digits, so shift the first one up to bits 16-19, where tieRank
    // reads it: 5, 3, 12 packs to 0x53C and becomes 0x53C00.
    tie <<= 4 * (5 - groups);
    PokerClass cls;
    // A straight replaces the five rank digits with its top alone. Keeping them would let the ace
    // of ace-2-3-4-5 count as the highest card.
    if (straightTop >= 0) {
        cls = flush ? kStraightFlushClass : kStraightClass;
        tie = static_cast<uint32_t>(straightTop) << 16;
    } else if (flush) {
        cls = kFlushClass;
    } else if (groupSize[0] == 4) {
        cls = kQuads;
    } else if (groupSize[0] == 3) {
        // Beside a triple the other two cards form either one group of 2 or two groups of 1, so
        // the second group exists in both cases.
        cls = groupSize[1] == 2 ? kFull : kTrips;
    } else if (groupSize[0] == 2) {
        cls = groupSize[1] == 2 ? kTwoPairs : kPair;
    } else {
        cls = kHigh;
    }
    // Two pairs of ranks 5 and 3 with kicker 12 come out as 0x253C00.
    return static_cast<uint32_t>(cls) << 20 | tie;
}

// Up to seven codes, ascending (std::sort on a fixed array upsets the optimiser's bound checks).
void sortAscending(int* codes, int n) {
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && codes[j] < codes[j - 1]; --j) std::swap(codes[j], codes[j - 1]);
}

// Colex index of five ascending codes: the table below holds rankFive of every five-card hand.
uint32_t choose(int n, int k) {
    // Each division is exact, because after step i the value is itself a binomial coefficient.
    // When n < k the factors can wrap round as unsigned numbers, but the return then yields 0
    // whatever r holds.
    uint32_t r = 1;
    for (int i = 1; i <= k; ++i)
        r = r * static_cast<uint32_t>(n - k + i) / static_cast<uint32_t>(i);
    return n < k ? 0 : r;
}

// Ranks every five-card hand once, so that the 6 or 21 subsets of a larger hand cost one lookup
// each instead of a call to rankFive.
struct FiveCardTable {
    std::array<std::array<uint32_t, 6>, 52> binomial{};  // binomial[n][k]
    std::vector<uint32_t> value;

    // 2,598,960 is the number of ways to choose 5 cards from 52, one slot per hand.
    FiveCardTable() : value(2'598'960) {
        // The binomials must be filled before the loops over the hands, because index() reads them
        // to place each value.
        for (int n = 0; n < 52; ++n)
            for (int k = 1; k <= 5; ++k) binomial[n][k] = choose(n, k);
        int c[5];
        for (c[0] = 0; c[0] < 52; ++c[0])
            for (c[1] = c[0] + 1; c[1] < 52; ++c[1])
                for (c[2] = c[1] + 1; c[2] < 52; ++c[2])
                    for (c[3] = c[2] + 1; c[3] < 52; ++c[3])
                        for (c[4] = c[3] + 1; c[4] < 52; ++c[4]) value[index(c)] = rankFive(c);
    }
    // The five codes must be distinct and ascending, or the index belongs to another hand. Codes
    // 0, 1, 2, 3, 4 give 0; codes 47 to 51 give 47 + 1128 + 18424 + 230300 + 2349060 = 2598959,
    // the last slot.
    uint32_t index(const int* ascending) const {
        return binomial[ascending[0]][1] + binomial[ascending[1]][2] + binomial[ascending[2]][3] +
               binomial[ascending[3]][4] + binomial[ascending[4]][5];
    }
};

const FiveCardTable& fiveCardTable() {
    // Built on the first call and kept for the rest of the run, so all tests share one table.
    static const FiveCardTable table;
    return table;
}

// Takes the maximum over all five-card subsets, which works because rankFive's values compare as
// integers. The hand may hold at most seven codes, the size of the local array; with fewer than
// five no subset exists and the result is 0.
uint32_t bestOfSubsets(const std::vector<int>& hand) {
    const FiveCardTable& table = fiveCardTable();
    int cards[7];
    const int n = static_cast<int>(hand.size());
    std::copy(hand.begin(), hand.end(), cards);
    // Sorting the copy makes each pick below ascending, as index() requires; sampled hands arrive
    // in random order.
    sortAscending(cards, n);
    uint32_t best = 0;
    int pick[5];
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            for (int c = b + 1; c < n; ++c)
                for (int d = c + 1; d < n; ++d)
                    for (int e = d + 1; e < n; ++e) {
                        pick[0] = cards[a], pick[1] = cards[b], pick[2] = cards[c];
                        pick[3] = cards[d], pick[4] = cards[e];
                        best = std::max(best, table.value[table.index(pick)]);
                    }
    return best;
}

// Fixed-capacity list that needs no heap. push does not check the capacity, and entries from size
// on are uninitialised, so readers must stay below size.
template <int N>
struct SmallList {
    int item[N];
    int size = 0;
    void push(int v) { item[size++] = v; }
    // Counts from the end: back(0) is the last item, back(3) the fourth from the end.
    int back(int fromEnd) const { return item[size - 1 - fromEnd]; }
};

// Digit i of the tie-break, 0 being the most significant: for 0x253C00 digits 0, 1 and 2 are 5, 3
// and 12. The mask drops the class bits.
int tieRank(uint32_t value, int i) {
    return static_cast<int>(value >> (16 - 4 * i)) & 0xF;
}

using RankList = SmallList<5>;

struct Naming {
    int category;
    RankList ranks;
};

RankList ranksOf(std::initializer_list<int> ranks) {
    RankList list;
    for (int r : ranks) list.push(r);
    return list;
}
// The top must be at least 4, or the list would run below rank 0; nameOf handles the straight with
// top 3 before calling this.
RankList fiveFrom(int top) {
    return ranksOf({top, top - 1, top - 2, top - 3, top - 4});
}

bool operator==(const RankList& list, const std::vector<int>& ranks) {
    // The four-iterator form also compares lengths, so a missing or extra rank counts as a
    // difference.
    return std::equal(list.item, list.item + list.size, ranks.begin(), ranks.end());
}
std::ostream& operator<<(std::ostream& os, const RankList& list) {
    for (int i = 0; i < list.size; ++i) os << list.item[i] << ' ';
    return os;
}

// The category and ranks a player would name for the best hand.
Naming nameOf(uint32_t best) {
    const int top = tieRank(best, 0);
    switch (static_cast<PokerClass>(best >> 20)) {
        case kHigh:
            return {0, ranksOf({top})};
        case kPair:
            return {1, ranksOf({top})};
        case kTwoPairs:
            return {2, ranksOf({top, tieRank(best, 1)})};
        case kTrips:
            return {3, ranksOf({top})};
        case kStraightClass:
            // Top 3 stands for ace-2-3-4-5 alone. Its ranks are spelled out here because they do
            // not simply count down, and the straight and the straight flush list them in
            // different orders.
            if (top == 3)
                return {4, ranksOf({12, 3, 2, 1, 0})};
            return {top == 12 ? 7 : 5, fiveFrom(top)};
        case kFlushClass:
            return {8, ranksOf({top, tieRank(best, 1), tieRank(best, 2), tieRank(best, 3),
                                tieRank(best, 4)})};
        case kFull:
            return {9, ranksOf({top, tieRank(best, 1)})};
        case kQuads:
            return {10, ranksOf({top})};
        case kStraightFlushClass:
            if (top == 3)
                return {11, ranksOf({12, 0, 1, 2, 3})};
            return {top == 12 ? 14 : 12, fiveFrom(top)};
    }
    // Reached only if the class bits match no enumerator; category -1 then fails the comparison in
    // checkHand.
    return {-1, RankList{}};
}

// The brute force's ranking in the strength's format: the deciding ranks each written out as
// often as the five cards hold them (its classes count in the strength's order).
HandStrength strengthOf(uint32_t best) {
    const auto cls = static_cast<PokerClass>(best >> 20);
    int ranks[5];
    // The brute force keeps only the top of a straight, so the other ranks are rebuilt from it:
    // top 9 gives 9, 8, 7, 6, 5 and top 3 gives 3, 2, 1, 0, 12, the ace counting lowest.
    if (cls == kStraightClass || cls == kStraightFlushClass) {
        const int top = tieRank(best, 0);
        for (int i = 0; i < 5; ++i) ranks[i] = top == 3 ? (i < 4 ? 3 - i : 12) : top - i;
    } else {
        // The size of each group of equal ranks, largest first, as the ranking lists them.
        static constexpr int kGroupSizes[9][5] = {
            {1, 1, 1, 1, 1}, {2, 1, 1, 1}, {2, 2, 1}, {3, 1, 1}, {},
            {1, 1, 1, 1, 1}, {3, 2},       {4, 1},
        };
        // A full house of 9s over 4s has group sizes 3 and 2, which writes 9, 9, 9, 4, 4 and packs
        // to 0x699944. The rows for the two straight classes hold no sizes and would never fill
        // the five places, which is why the branch above takes those classes.
        int filled = 0;
        for (int group = 0; filled < 5; ++group) {
            for (int n = 0; n < kGroupSizes[cls][group]; ++n)
                ranks[filled++] = tieRank(best, group);
        }
    }
    HandStrength strength = static_cast<HandStrength>(cls) << 20;
    for (int i = 0; i < 5; ++i) {
        strength |= static_cast<HandStrength>(ranks[i]) << (16 - 4 * i);
    }
    return strength;
}

// The strength category of each category CheckMade_Poker names for Hold'em (-1: never named).
int strengthCategoryOfNamed(int named) {
    // Strength does not split straights by their top: named categories 4, 5 and 7 all map to 4,
    // and 11, 12 and 14 all map to 8.
    constexpr int kOf[15] = {0, 1, 2, 3, 4, 4, -1, 4, 5, 6, 7, 8, 8, -1, 8};
    return named >= 0 && named < 15 ? kOf[named] : -1;
}

// Takes 64 bits so that callers can subtract two unsigned 32-bit values without wrapping round.
int sign(int64_t value) {
    return (value > 0) - (value < 0);
}

// ------------------------------------------------------- step-by-step rules

struct Outputs {
    int category = -1;
    std::vector<int> cards;
    std::vector<int> ranks;
    // Compares the lists element by element, so two evaluators agree only if they also give cards
    // and ranks in the same order.
    bool operator==(const Outputs&) const = default;
};

// Distinct codes 0-51 only.
void stepByStep(const std::vector<int>& hand, int gameType, Outputs& out) {
    // The caller reuses out between hands, so everything from the previous hand must go first;
    // clear() keeps the vectors' capacity.
    out.category = -1;
    out.cards.clear();
    out.ranks.clear();
    int sorted[7];
    const int n = static_cast<int>(hand.size());
    std::copy(hand.begin(), hand.end(), sorted);
    // With the codes ascending, each rank list ends up with its lowest suit first. Taking item[0]
    // later therefore picks the lowest code of a rank.
    sortAscending(sorted, n);
    SmallList<4> rankList[13];
    SmallList<13> suitList[4];
    // pairEvents counts cards that join a rank already held: one for a pair, two for a triple. It
    // is read only after hands with a triple have returned, when it equals the number of pairs.
    int pairEvents = 0, threeRank = -1, fourRank = -1;
    for (int i = 0; i < n; ++i) {
        const int code = sorted[i];
        const int r = code / 4;
        rankList[r].push(code);
        suitList[code % 4].push(r);
        if (rankList[r].size >= 2)
            ++pairEvents;
        // Ranks arrive in ascending order, so with two triples the higher one is kept.
        if (rankList[r].size == 3)
            threeRank = r;
        if (rankList[r].size == 4)
            fourRank = threeRank = r;
    }
    // Ranks were pushed in ascending order; the flush and straight flush checks below read the
    // highest from item[0].
    for (auto& list : suitList) std::sort(list.item, list.item + list.size, std::greater<>());

    // Collects consecutive ranks from the ace down. A gap drops a run shorter than five and ends
    // the scan after a longer one: ranks 12, 11, 9, 8, 7, 6, 5 leave 9 to 5. The run can be longer
    // than five.
    SmallList<13> run;
    for (int r = 12; r >= 0; --r) {
        if (rankList[r].size > 0) {
            run.push(r);
        } else if (run.size >= 5) {
            break;
        } else {
            run.size = 0;
        }
    }
    const bool holdsWheel = rankList[12].size && rankList[0].size && rankList[1].size &&
                            rankList[2].size && rankList[3].size;
    // Ranks 12, 4, 3, 2, 1, 0 show the difference between the games: the run found is 4 to 0,
    // which Hold'em keeps, while game type 7 swaps it for ace-2-3-4-5 because it does not start
    // with the ace.
    if ((run.size < 5 || (gameType == 7 && run.item[0] != 12)) && holdsWheel) {
        run.size = 0;
        for (int r : {12, 3, 2, 1, 0}) run.push(r);
    }
    // From here on a non-empty run means that there is a straight.
    if (run.size < 5)
        run.size = 0;

    bool wheel = false, aceHigh = false;
    int wheelFlushSuit = -1;
    auto finish = [&](int category) { out.category = category; };
    if (run.size > 0) {
        // Ranks in a scanned run differ by one, so 12 followed by 3 can only be the list put in
        // above.
        if (run.item[0] == 12 && run.item[1] == 3) {
            wheel = true;
            for (int s = 0; s < 4 && wheelFlushSuit < 0; ++s) {
                const auto& l = suitList[s];
                // The suit may hold other cards between the ace and the 3, as in 12, 9, 3, 2, 1,
                // 0, so the low four are matched from the end of the list.
                if (l.size >= 5 && l.item[0] == 12 && l.back(3) == 3 && l.back(2) == 2 &&
                    l.back(1) == 1 && l.back(0) == 0)
                    wheelFlushSuit = s;
            }
        }
        if (run.item[0] == 12 && run.item[1] == 11 && run.item[2] == 10 && run.item[3] == 9 &&
            run.item[4] == 8) {
            for (int s = 0; s < 4; ++s) {
                const auto& l = suitList[s];
                if (l.size >= 5 && l.item[0] == 12 && l.item[1] == 11 && l.item[2] == 10 &&
                    l.item[3] == 9 && l.item[4] == 8) {
                    for (int r = 12; r >= 8; --r)
                        out.cards.push_back(r * 4 + s), out.ranks.push_back(r);
                    return finish(14);
                }
            }
            // Reached only when no suit holds all five top ranks; the straight is then named 7
            // further down unless a better hand returns first.
            aceHigh = true;
        }
        // Must come before the window search, which would also match these five cards but give
        // them the ranks in the order 12, 3, 2, 1, 0 and, in Hold'em, category 12.
        if (wheelFlushSuit >= 0) {
            for (int r : {12, 0, 1, 2, 3})
                out.cards.push_back(r * 4 + wheelFlushSuit), out.ranks.push_back(r);
            return finish(11);
        }
        for (int s = 0; s < 4; ++s) {
            const auto& l = suitList[s];
            if (l.size < 5)
                continue;
            // Slides a window of five down the run, so the first match is the highest straight
            // flush of that suit. With a run of 9 to 4 whose 9 is in another suit, the second
            // window, 8 to 4, matches.
            for (int w = 0; w + 5 <= run.size; ++w) {
                bool all = true;
                for (int i = w; i < w + 5; ++i) {
                    all = all && std::find(l.item, l.item + l.size, run.item[i]) != l.item + l.size;
                }
                if (all) {
                    for (int i = w; i < w + 5; ++i) {
                        out.cards.push_back(run.item[i] * 4 + s);
                        out.ranks.push_back(run.item[i]);
                    }
                    return finish(gameType == 7 ? 11 : 12);
                }
            }
        }
    }
    if (fourRank >= 0) {
        for (int i = 0; i < 4; ++i) out.cards.push_back(rankList[fourRank].item[i]);
        out.ranks.push_back(fourRank);
        return finish(10);
    }
    // A triple makes a full house with the highest other rank held at least twice, so a second
    // triple serves as the pair: 9, 9, 9, 4, 4, 4 gives ranks 9, 4 and the two lowest 4s.
    if (threeRank >= 0) {
        for (int i = 0; i < 3; ++i) out.cards.push_back(rankList[threeRank].item[i]);
        out.ranks.push_back(threeRank);
        for (int r = 12; r >= 0; --r) {
            if (r != threeRank && rankList[r].size >= 2) {
                out.cards.push_back(rankList[r].item[0]);
                out.cards.push_back(rankList[r].item[1]);
                out.ranks.push_back(r);
                return finish(9);
            }
        }
        // No pair was found, so the triple's cards are withdrawn: a flush or straight ranks higher
        // and must start from empty lists. The triple is added again below if neither is there.
        out.cards.clear();
        out.ranks.clear();
    }
    // Seven cards can hold five of one suit only once, so the order of the suits does not matter.
    for (int s = 0; s < 4; ++s) {
        if (suitList[s].size >= 5) {
            for (int i = 0; i < 5; ++i)
                out.cards.push_back(suitList[s].item[i] * 4 + s),
                    out.ranks.push_back(suitList[s].item[i]);
            return finish(8);
        }
    }
    if (wheel) {
        // Cards and ranks differ in order here: the cards run from the ace up, the ranks from the
        // ace and then the 3 down.
        for (int r : {12, 0, 1, 2, 3}) out.cards.push_back(rankList[r].item[0]);
        for (int r : {12, 3, 2, 1, 0}) out.ranks.push_back(r);
        return finish(4);
    }
    if (run.size > 0) {
        for (int i = 0; i < 5; ++i) {
            out.cards.push_back(rankList[run.item[i]].item[0]);
            out.ranks.push_back(run.item[i]);
        }
        return finish(aceHigh ? 7 : 5);
    }
    if (threeRank >= 0) {
        for (int i = 0; i < 3; ++i) out.cards.push_back(rankList[threeRank].item[i]);
        out.ranks.push_back(threeRank);
        return finish(3);
    }
    if (pairEvents >= 1) {
        // Stops after two ranks, so of three pairs the two highest are named.
        for (int r = 12; r >= 0 && out.ranks.size() < 2; --r) {
            if (rankList[r].size >= 2) {
                out.cards.push_back(rankList[r].item[0]);
                out.cards.push_back(rankList[r].item[1]);
                out.ranks.push_back(r);
            }
        }
        return finish(pairEvents >= 2 ? 2 : 1);
    }
    if (n > 0) {
        // CompareCard_Poker puts greater codes first, so the minimum under it is the highest card.
        const int highest = *std::min_element(sorted, sorted + n, CompareCard_Poker);
        out.cards.push_back(highest);
        out.ranks.push_back(highest / 4);
    }
    return finish(0);
}

// ------------------------------------------------------------- the checks

void evaluate(const std::vector<int>& cards, int gameType, Outputs& out) {
    out.category = CheckMade_Poker(cards, &out.cards, &out.ranks, gameType);
}

std::string describe(const std::vector<int>& cards) {
    static const char* kRankNames = "23456789TJQKA";
    static const char* kSuitNames = "cdhs";
    std::string text;
    for (int code : cards) {
        // Rank 0 is the 2 and rank 12 the ace; code 51 prints as "As".
        text += kRankNames[code / 4];
        text += kSuitNames[code % 4];
        text += ' ';
    }
    return text;
}

// madeCards must be cards of the hand that show the named ranks.
bool cardsShowRanks(const Outputs& made, const std::vector<int>& hand) {
    // One bit per code, which fits since codes stay below 52. held rejects a card that is not in
    // the hand, used one listed twice.
    uint64_t held = 0, used = 0;
    for (int code : hand) held |= uint64_t{1} << code;
    for (int code : made.cards) {
        const uint64_t bit = uint64_t{1} << code;
        if ((held & bit) == 0 || (used & bit) != 0)
            return false;
        used |= bit;
    }
    // The cases below index the ranks without checking their count, so this function must run
    // after the ranks have been compared with the expected ones.
    const std::vector<int>& r = made.ranks;
    RankList want;
    switch (made.category) {
        case 0:
            want = ranksOf({r[0]});
            break;
        case 1:
            want = ranksOf({r[0], r[0]});
            break;
        case 2:
            want = ranksOf({r[0], r[0], r[1], r[1]});
            break;
        case 3:
            want = ranksOf({r[0], r[0], r[0]});
            break;
        case 9:
            want = ranksOf({r[0], r[0], r[0], r[1], r[1]});
            break;
        case 10:
            want = ranksOf({r[0], r[0], r[0], r[0]});
            break;
        default:
            for (int rank : r) want.push(rank);
            break;
    }
    RankList got;
    for (int code : made.cards) got.push(code / 4);
    // Both sides are sorted because only the ranks shown matter here, not their order.
    std::sort(want.item, want.item + want.size);
    std::sort(got.item, got.item + got.size);
    if (!std::equal(got.item, got.item + got.size, want.item, want.item + want.size))
        return false;
    // These are the flush and the straight flushes, whose cards must all share the first card's
    // suit.
    const bool suited = made.category == 8 || made.category >= 11;
    for (int code : made.cards)
        if (suited && code % 4 != made.cards[0] % 4)
            return false;
    return true;
}

// Tallies of one pass, with the first hands that showed each kind of difference.
struct Tally {
    long hands = 0;
    long stepRulesMisnamed = 0;
    uint32_t previousBest = 0;  // of the hand before, to compare two hands both ways
    HandStrength previousStrength = 0;
    std::vector<std::string> examples;
};

// A failed ASSERT returns only from this function, so callers must test HasFatalFailure to stop
// their loops.
void checkHand(const std::vector<int>& hand, Tally& tally) {
    ++tally.hands;
    const uint32_t best = bestOfSubsets(hand);
    const Naming expected = nameOf(best);
    // Kept between calls so that millions of hands reuse the same vector capacity.
    thread_local Outputs holdem, holdemRules, bigTwo, bigTwoRules;
    evaluate(hand, kGameTypeHoldem, holdem);
    ASSERT_EQ(holdem.category, expected.category) << describe(hand);

    std::array<uint8_t, 7> codes{};
    std::copy(hand.begin(), hand.end(), codes.begin());
    const HandStrength strength = evaluateStrength(std::span(codes.data(), hand.size()));
    ASSERT_EQ(strength, strengthOf(best)) << describe(hand);
    ASSERT_EQ(static_cast<int>(strengthCategory(strength)),
              strengthCategoryOfNamed(holdem.category))
        << describe(hand);
    // Both rankings must agree on whether this hand beats, ties or loses to the one before. The
    // first hand is compared with 0 on both sides.
    ASSERT_EQ(sign(int64_t{strength} - tally.previousStrength),
              sign(int64_t{best} - tally.previousBest))
        << describe(hand) << "against the hand before";
    tally.previousBest = best;
    tally.previousStrength = strength;

    ASSERT_TRUE(expected.ranks == holdem.ranks) << describe(hand) << "wants " << expected.ranks;
    ASSERT_TRUE(cardsShowRanks(holdem, hand)) << describe(hand);

    stepByStep(hand, kGameTypeHoldem, holdemRules);
    // Cards and their order are compared only where the step rules agree with the brute force on
    // category and ranks. Other hands are counted, with the first three kept as examples, and do
    // not fail the test.
    if (holdemRules.category == expected.category && expected.ranks == holdemRules.ranks) {
        ASSERT_EQ(holdem, holdemRules) << describe(hand);
    } else {
        ++tally.stepRulesMisnamed;
        if (tally.examples.size() < 3) {
            tally.examples.push_back(describe(hand) + "-> " + std::to_string(holdemRules.category) +
                                     " instead of " + std::to_string(expected.category));
        }
    }
    // Big Two keeps its own rules unchanged for every hand of up to eight cards.
    evaluate(hand, kGameTypeBigTwo, bigTwo);
    stepByStep(hand, kGameTypeBigTwo, bigTwoRules);
    // No exception is made for Big Two: category, cards and ranks must equal the step rules for
    // every hand.
    ASSERT_EQ(bigTwo, bigTwoRules) << describe(hand);
}

void report(const char* pass, const Tally& tally) {
    std::printf("%s: %ld hands, step rules misname %ld\n", pass, tally.hands,
                tally.stepRulesMisnamed);
    for (const std::string& example : tally.examples) std::printf("  e.g. %s\n", example.c_str());
}

TEST(HandEvaluationCrossCheck, EveryFiveCardHandIsNamedAsAPlayerWouldNameIt) {
    Tally tally;
    std::vector<int> hand(5);
    for (hand[0] = 0; hand[0] < 52; ++hand[0])
        for (hand[1] = hand[0] + 1; hand[1] < 52; ++hand[1])
            for (hand[2] = hand[1] + 1; hand[2] < 52; ++hand[2])
                for (hand[3] = hand[2] + 1; hand[3] < 52; ++hand[3])
                    for (hand[4] = hand[3] + 1; hand[4] < 52; ++hand[4]) {
                        checkHand(hand, tally);
                        if (::testing::Test::HasFatalFailure())
                            return;
                    }
    // Guards the loops themselves: a wrong bound would otherwise skip hands without any failure.
    EXPECT_EQ(tally.hands, 2'598'960);
    report("5 cards", tally);
}

// Fills hand[from..] in every ascending way with codes from minCode to 51, calling visit on each.
template <typename Visit>
void forEachHand(std::vector<int>& hand, size_t from, int minCode, const Visit& visit) {
    // Each level starts one above the code chosen before it, so every set of cards comes up once.
    // Two cards give 1,326 visits, from 0, 1 to 50, 51; a branch with too few codes left ends
    // without a visit.
    if (from == hand.size()) {
        visit();
        return;
    }
    for (int code = minCode; code < 52; ++code) {
        hand[from] = code;
        forEachHand(hand, from + 1, code + 1, visit);
    }
}

// Hands under five cards are beyond the brute force, yet the tables name them all the time: the
// pocket cards before the flop, and Big Two singles, pairs and triples, whose card lists decide
// between plays of equal ranks (the lower code wins). There the step rules fix every output.
TEST(HandEvaluationCrossCheck, EveryHandOfFewerThanFiveCardsFollowsTheStepRules) {
    Outputs made, rules;
    // Sizes 1 to 4 give 52 + 1,326 + 22,100 + 270,725 = 294,203 hands, each checked under both
    // game types.
    for (size_t size = 1; size < 5; ++size) {
        std::vector<int> hand(size);
        forEachHand(hand, 0, 0, [&] {
            // ASSERT_EQ leaves only this lambda while the enumeration goes on, so the hands that
            // follow a failure are skipped here.
            if (::testing::Test::HasFatalFailure())
                return;  // one failing hand is enough to show
            for (int gameType : {kGameTypeHoldem, kGameTypeBigTwo}) {
                evaluate(hand, gameType, made);
                stepByStep(hand, gameType, rules);
                ASSERT_EQ(made, rules) << describe(hand) << "game type " << gameType;
            }
        });
    }
}

struct SampleCase {
    int cardsPerHand;
    long hands;
    uint64_t seed;
};

class HandEvaluationSample : public ::testing::TestWithParam<SampleCase> {};

// Random deals in a shuffled order, so the hands are also passed unsorted.
TEST_P(HandEvaluationSample, SeededDealsAreNamedAsAPlayerWouldNameThem) {
    const SampleCase sample = GetParam();
    std::mt19937_64 random(sample.seed);
    std::array<int, 52> deck;
    for (int i = 0; i < 52; ++i) deck[i] = i;
    std::vector<int> hand(sample.cardsPerHand);
    Tally tally;
    for (long n = 0; n < sample.hands; ++n) {
        // A partial shuffle: place i takes a card from places i to 51, so the cards of a hand are
        // distinct. The swaps leave the deck a full set of 52, so it needs no reset between deals.
        for (int i = 0; i < sample.cardsPerHand; ++i) {
            std::uniform_int_distribution<int> pick(i, 51);
            std::swap(deck[i], deck[pick(random)]);
            hand[i] = deck[i];
        }
        checkHand(hand, tally);
        if (::testing::Test::HasFatalFailure())
            return;
    }
    report((std::to_string(sample.cardsPerHand) + " cards").c_str(), tally);
}

// The three cases add up to ten million hands; the two with seven cards differ in their seed and
// so draw different deals.
INSTANTIATE_TEST_SUITE_P(TenMillionDeals, HandEvaluationSample,
                         ::testing::Values(SampleCase{6, 3'000'000, 0x5eed0006},
                                           SampleCase{7, 3'500'000, 0x5eed0007},
                                           SampleCase{7, 3'500'000, 0x5eed0017}),
                         [](const auto& info) {
                             // The index keeps the names unique, since two cases have seven cards:
                             // 7Cards_1 and 7Cards_2.
                             return std::to_string(info.param.cardsPerHand) + "Cards_" +
                                    std::to_string(info.index);
                         });

}  // namespace
