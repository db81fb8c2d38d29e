#pragma once
// A hand summed up card by card in three registers: a bit per card code, the count of each rank
// and the count of each suit. The strength tables read all they need from these: the rank
// counts, the ranks of a suit that holds five, and whether a code came twice or was no card.

#include <array>
#include <bit>
#include <cstdint>

#include "rules/card.h"

// The number of cards of each rank, rank r in bits 4r to 4r+3.
using RankCounts = uint64_t;

namespace card_tally_detail {

constexpr uint64_t kNotACard = uint64_t{1} << 63;
// The counts hold the rank nibbles in bits 0 to 51 and a 3-bit count per suit above them.
constexpr int kSuitCountsShift = 52;

// Per byte, its card bit and what it adds to the counts; bytes that are not cards add only the
// no-card bit.
struct CodeTable {
    std::array<uint64_t, 256> bit{};
    std::array<uint64_t, 256> counts{};
    constexpr CodeTable() {
        for (unsigned code = 0; code < 256; ++code) {
            const bool card = code < kCardCount;
            bit[code] = card ? uint64_t{1} << code : kNotACard;
            counts[code] = card ? (uint64_t{1} << (4 * (code / kSuitCount)) |
                                   uint64_t{1} << (kSuitCountsShift + 3 * (code % kSuitCount)))
                                : 0;
        }
    }
};
inline constexpr CodeTable kCodes{};

}  // namespace card_tally_detail

class CardTally {
public:
    // What is not a card code sets the no-card bit and counts nowhere.
    void add(uint8_t code) {
        const uint64_t bit = kCodes.bit[code];
        repeats_ |= cards_ & bit;
        cards_ |= bit;
        counts_ += kCodes.counts[code];
    }

    // True when every code added was a card and none came twice.
    bool distinctCards() const { return (repeats_ | (cards_ & kNotACard)) == 0; }

    bool holds(uint8_t code) const { return (kCodes.bit[code] & cards_) != 0; }

    RankCounts rankCounts() const { return counts_ & kRankCountsMask; }

    // A suit holding five or more cards, or -1 (with seven cards at most there is one at most).
    int fiveOfASuit() const {
        const auto suits = static_cast<uint32_t>(counts_ >> kSuitCountsShift);
        // Bit 3s + 2 of a 3-bit count of 5, 6 or 7, with bit 3s + 1 or 3s set.
        const uint32_t five = suits & ((suits << 1) | (suits << 2)) & 0b100100100100u;
        return five != 0 ? std::countr_zero(five) / 3 : -1;
    }

    // The ranks of one suit, packed: card bits suit, suit + 4, ..., suit + 48 to bits 0 to 12.
    uint32_t ranksOfSuit(int suit) const {
        uint64_t bits = (cards_ >> suit) & 0x1111111111111u;
        bits = (bits | (bits >> 3)) & 0x0303030303030303u;
        bits = (bits | (bits >> 6)) & 0x000F000F000F000Fu;
        bits = (bits | (bits >> 12)) & 0x000000FF000000FFu;
        bits = (bits | (bits >> 24)) & 0xFFFFu;
        return static_cast<uint32_t>(bits);
    }

private:
    static constexpr uint64_t kNotACard = card_tally_detail::kNotACard;
    static constexpr int kSuitCountsShift = card_tally_detail::kSuitCountsShift;
    static constexpr RankCounts kRankCountsMask = (uint64_t{1} << kSuitCountsShift) - 1;
    static constexpr const card_tally_detail::CodeTable& kCodes = card_tally_detail::kCodes;

    uint64_t cards_ = 0;
    uint64_t repeats_ = 0;  // card bits seen twice
    uint64_t counts_ = 0;
};
