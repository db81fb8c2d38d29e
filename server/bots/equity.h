#pragma once
// A hand's equity by Monte Carlo: how often two pocket cards and the board seen so far win
// against a number of opponents holding random cards, ties counted as shares. The bots weigh
// it against the pot odds.

#include <array>
#include <cstdint>
#include <span>

#include "server/core/random_source.h"

namespace pelora::server::bots {

// 0..1. `board` holds 0 to 5 community cards; opponents 1 to 8; samples at least 1. Cards the
// bot knows (pocket and board) are never dealt to an opponent.
double estimateEquity(std::array<uint8_t, 2> pocket, std::span<const uint8_t> board, int opponents,
                      int samples, RandomSource& random);

}  // namespace pelora::server::bots
