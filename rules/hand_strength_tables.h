#pragma once
// The tables behind evaluateStrength, built once on first use by the generator in
// hand_strength_tables.cpp (nothing is read from files):
//  - by the ranks of one suit (13 bits): the best flush or straight flush among them;
//  - by the rank counts of a hand of five to seven cards: the best hand when no five cards share
//    a suit, found through a perfect hash of the counts (every possible count pattern has its
//    own slot, so a lookup never compares keys).
// With at most seven cards, five of one suit leave too few others for a full house or four of a
// kind, so a hand with a flush suit needs only the first table.

#include <array>
#include <cstdint>

#include "rules/card_tally.h"
#include "rules/hand_strength.h"

class StrengthTables {
public:
    // Built by the first caller; later calls cost one check of the guard.
    static const StrengthTables& instance() {
        static const StrengthTables tables;
        return tables;
    }

    // Five to seven distinct cards.
    HandStrength strengthOf(const CardTally& tally) const {
        const int flushSuit = tally.fiveOfASuit();
        return flushSuit >= 0 ? suited(tally.ranksOfSuit(flushSuit)) : unsuited(tally.rankCounts());
    }

    HandStrength suited(uint32_t ranks) const { return suited_[ranks & kRankMask]; }

    // Only counts of five to seven cards have a slot of their own.
    HandStrength unsuited(RankCounts counts) const {
        const uint64_t hash = counts * multiplier_;
        const auto bucket = static_cast<uint32_t>(hash >> (64 - kBucketBits));
        const auto start = static_cast<uint32_t>(hash >> (64 - kBucketBits - kSlotBits));
        return unsuited_[(start ^ displacement_[bucket]) & kSlotMask];
    }

private:
    static constexpr uint32_t kRankMask = (1u << 13) - 1;
    static constexpr int kBucketBits = 13;
    static constexpr int kSlotBits = 17;  // 73,775 count patterns in 131,072 slots
    static constexpr uint32_t kSlotMask = (1u << kSlotBits) - 1;

    StrengthTables();
    bool tryPerfectHash(uint64_t multiplier);

    std::array<HandStrength, kRankMask + 1> suited_{};
    uint64_t multiplier_ = 0;
    std::array<uint32_t, 1u << kBucketBits> displacement_{};
    std::array<HandStrength, 1u << kSlotBits> unsuited_{};
};
