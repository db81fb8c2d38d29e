#pragma once
// The tournaments' rules as pure functions: buy-ins, fees, starting chips, the blind levels and
// the payouts by place. See "Tournaments" in README.md.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace pelora::server::tournament {

// The buy-in of a sit-and-go (or scheduled tournament) of stake level 0 to 3: 50,000; 200,000;
// 500,000; 1,000,000. It all goes to the prize pool. 0 outside the levels.
std::int64_t buyInOfLevel(int level);
// The house's fee on top of a buy-in.
std::int64_t feeOf(std::int64_t buyIn, int feePercent);
// The tournament chips every entrant starts with (the Hold'em buy-in of the level).
std::int64_t startingChipsOfLevel(int level);
// The small blind of blind level `index` (0 the first), from the first small blind: x1, x2,
// x3, x4, x6, x8, x10, x15, x20, x30, x40, x60, x80, x100, then doubling.
std::int64_t smallBlindAt(std::int64_t firstSmallBlind, int index);
// The first small blind of a level: a hundredth of the starting chips.
std::int64_t firstSmallBlindOfLevel(int level);
// The prize of each paid place (index 0 the winner) out of `pool` for `entrants`; the parts
// sum to the pool exactly (the odd chips go to the winner).
std::vector<std::int64_t> payouts(std::int64_t pool, int entrants);

// The notices the tables get: "Blinds up: 50,000 / 100,000" and "Break: play resumes in 5 min"
// (whole minutes) or "... in 20 s".
std::string blindsUpNotice(std::int64_t smallBlind);
std::string breakNotice(std::chrono::milliseconds length);

}  // namespace pelora::server::tournament
