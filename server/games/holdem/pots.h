#pragma once
// Settling the chips of a hand: the main pot and one side pot for every all-in level, each
// split among the best hands that may win it, the odd chips going one by one to the winners
// nearest the button's left. A level that only one player reached (a bet nobody called) goes
// back to him and counts as nobody's win.

#include <cstdint>
#include <span>
#include <vector>

#include "rules/hand_strength.h"

namespace pelora::server::holdem {

struct PotAward {
    int64_t amount = 0;
    std::vector<int> eligible;  // seats that may win it, in seat order
    std::vector<int> winners;   // the best hands among them, in seat order
};

struct Settlement {
    std::vector<PotAward> pots;   // main pot first
    std::vector<int64_t> won;     // per seat: chips won from pots
    std::vector<int64_t> refund;  // per seat: the uncalled part of his bet, handed back
};

// Per seat (index = seat): what the seat put in during the hand, whether it still contends
// (dealt in and not folded), and its hand strength (read only for contenders). `button` is the
// dealer seat: odd chips go to the winners in seat order from the button's left.
Settlement settlePots(std::span<const int64_t> contributed, std::span<const bool> contending,
                      std::span<const HandStrength> strength, int button);

}  // namespace pelora::server::holdem
