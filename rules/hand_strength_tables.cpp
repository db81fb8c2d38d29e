#include "rules/hand_strength_tables.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

#include "rules/card.h"

namespace {

using Ranks = std::array<int, 5>;

HandStrength pack(StrengthCategory category, const Ranks& ranks) {
    HandStrength strength = static_cast<HandStrength>(category) << 20;
    for (int i = 0; i < 5; ++i) {
        strength |= static_cast<HandStrength>(ranks[i]) << (16 - 4 * i);
    }
    return strength;
}

int countOf(RankCounts counts, int rank) {
    return static_cast<int>(counts >> (4 * rank)) & 0xF;
}

// The highest rank of the set, or -1 for an empty set.
int highestRankOf(uint32_t ranks) {
    return std::bit_width(ranks) - 1;
}

// The top card of the highest straight among the ranks, or -1; ace-to-five tops at the five.
int straightTop(uint32_t ranks) {
    for (int top = kRankAce; top >= 4; --top) {
        const uint32_t run = 0x1Fu << (top - 4);
        if ((ranks & run) == run) {
            return top;
        }
    }
    constexpr uint32_t kAceToFive = (1u << kRankAce) | 0xFu;
    return (ranks & kAceToFive) == kAceToFive ? 3 : -1;
}

HandStrength straightOf(StrengthCategory category, int top) {
    if (top == 3) {
        return pack(category, {3, 2, 1, 0, kRankAce});
    }
    return pack(category, {top, top - 1, top - 2, top - 3, top - 4});
}

// The ranks with at least `least` cards, one bit each.
uint32_t ranksWith(RankCounts counts, int least) {
    uint32_t ranks = 0;
    for (int rank = 0; rank < kRankCount; ++rank) {
        if (countOf(counts, rank) >= least) {
            ranks |= 1u << rank;
        }
    }
    return ranks;
}

// Fills ranks[from..4] with the highest ranks of the set, highest first.
void fillFromTop(uint32_t set, Ranks& ranks, int from) {
    for (int i = from; i < 5; ++i) {
        const int rank = highestRankOf(set);
        ranks[i] = rank;
        set &= ~(1u << rank);
    }
}

// Every rank-count pattern of five to seven cards (at most four cards of a rank).
void forEachCountPattern(int rank, int cards, RankCounts counts, std::vector<RankCounts>& out) {
    if (rank == kRankCount) {
        if (cards >= 5) {
            out.push_back(counts);
        }
        return;
    }
    for (int n = 0; n <= 4 && cards + n <= 7; ++n) {
        forEachCountPattern(rank + 1, cards + n,
                            counts | RankCounts{static_cast<unsigned>(n)} << (4 * rank), out);
    }
}

uint64_t splitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// The best five cards of five to seven cards with these counts (at most four per rank) when no
// five share a suit.
HandStrength strengthOfUnsuited(RankCounts counts) {
    const uint32_t present = ranksWith(counts, 1);
    const uint32_t pairs = ranksWith(counts, 2);  // two or more
    const uint32_t trips = ranksWith(counts, 3);  // three or more
    const uint32_t quads = ranksWith(counts, 4);
    Ranks ranks{};
    if (quads != 0) {
        const int quad = highestRankOf(quads);
        ranks = {quad, quad, quad, quad, highestRankOf(present & ~(1u << quad))};
        return pack(StrengthCategory::kFourCard, ranks);
    }
    if (trips != 0) {
        const int trip = highestRankOf(trips);
        const uint32_t otherPairs = pairs & ~(1u << trip);
        if (otherPairs != 0) {
            const int pair = highestRankOf(otherPairs);
            return pack(StrengthCategory::kFullHouse, {trip, trip, trip, pair, pair});
        }
    }
    const int top = straightTop(present);
    if (top >= 0) {
        return straightOf(StrengthCategory::kStraight, top);
    }
    if (trips != 0) {
        const int trip = highestRankOf(trips);
        ranks = {trip, trip, trip};
        fillFromTop(present & ~(1u << trip), ranks, 3);
        return pack(StrengthCategory::kTriple, ranks);
    }
    if (std::popcount(pairs) >= 2) {
        const int high = highestRankOf(pairs);
        const int low = highestRankOf(pairs & ~(1u << high));
        ranks = {high, high, low, low};
        fillFromTop(present & ~(1u << high) & ~(1u << low), ranks, 4);
        return pack(StrengthCategory::kTwoPair, ranks);
    }
    if (pairs != 0) {
        const int pair = highestRankOf(pairs);
        ranks = {pair, pair};
        fillFromTop(present & ~(1u << pair), ranks, 2);
        return pack(StrengthCategory::kOnePair, ranks);
    }
    fillFromTop(present, ranks, 0);
    return pack(StrengthCategory::kHighCard, ranks);
}

// The best straight flush or flush among the ranks of one suit (five or more bits set).
HandStrength strengthOfSuited(uint32_t ranks) {
    const int top = straightTop(ranks);
    if (top >= 0) {
        return straightOf(StrengthCategory::kStraightFlush, top);
    }
    Ranks best{};
    fillFromTop(ranks, best, 0);
    return pack(StrengthCategory::kFlush, best);
}

}  // namespace

StrengthTables::StrengthTables() {
    for (uint32_t ranks = 0; ranks <= kRankMask; ++ranks) {
        suited_[ranks] = std::popcount(ranks) >= 5 ? strengthOfSuited(ranks) : 0;
    }
    // A seeded search for a multiplier under which every bucket finds free slots; with this
    // seed the first candidate does (about 20 ms in a release build).
    uint64_t seed = 0x5EED5CA1Du;
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (tryPerfectHash(splitMix64(seed) | 1u)) {
            return;
        }
    }
    std::abort();  // unreachable: the tests build these tables with this seed
}

bool StrengthTables::tryPerfectHash(uint64_t multiplier) {
    std::vector<RankCounts> patterns;
    forEachCountPattern(0, 0, 0, patterns);

    // Each pattern's bucket and start slot; two patterns with both equal could never part.
    struct Placed {
        uint32_t bucket;
        uint32_t start;
        RankCounts counts;
    };
    std::vector<Placed> placed;
    placed.reserve(patterns.size());
    for (RankCounts counts : patterns) {
        const uint64_t hash = counts * multiplier;
        placed.push_back({static_cast<uint32_t>(hash >> (64 - kBucketBits)),
                          static_cast<uint32_t>(hash >> (64 - kBucketBits - kSlotBits)) & kSlotMask,
                          counts});
    }
    std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.bucket != b.bucket ? a.bucket < b.bucket : a.start < b.start;
    });
    for (size_t i = 1; i < placed.size(); ++i) {
        if (placed[i].bucket == placed[i - 1].bucket && placed[i].start == placed[i - 1].start) {
            return false;
        }
    }

    // The fullest buckets first, while the slots are still mostly free.
    struct Bucket {
        uint32_t bucket;
        size_t first;
        size_t size;
    };
    std::vector<Bucket> buckets;
    for (size_t i = 0; i < placed.size();) {
        size_t end = i;
        while (end < placed.size() && placed[end].bucket == placed[i].bucket) {
            ++end;
        }
        buckets.push_back({placed[i].bucket, i, end - i});
        i = end;
    }
    std::stable_sort(buckets.begin(), buckets.end(),
                     [](const Bucket& a, const Bucket& b) { return a.size > b.size; });

    std::vector<bool> taken(kSlotMask + 1, false);
    displacement_.fill(0);
    for (const Bucket& bucket : buckets) {
        uint32_t shift = 0;
        const auto fits = [&](uint32_t candidate) {
            for (size_t i = bucket.first; i < bucket.first + bucket.size; ++i) {
                if (taken[placed[i].start ^ candidate]) {
                    return false;
                }
            }
            return true;
        };
        while (shift <= kSlotMask && !fits(shift)) {
            ++shift;
        }
        if (shift > kSlotMask) {
            return false;
        }
        displacement_[bucket.bucket] = shift;
        for (size_t i = bucket.first; i < bucket.first + bucket.size; ++i) {
            taken[placed[i].start ^ shift] = true;
            unsuited_[placed[i].start ^ shift] = strengthOfUnsuited(placed[i].counts);
        }
    }
    multiplier_ = multiplier;
    return true;
}
