/*
 * Turns a stake level, a prize pool or a length of time into the amounts and notices a tournament
 * needs. The functions keep no state and work from their arguments and fixed tables. Percentages
 * are taken on the hundreds and on the rest apart, rounding down to whole chips.
 */
#include "server/tournament/tournament_rules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>

#include "rules/money_text.h"
#include "rules/stake_tables.h"

namespace pelora::server::tournament {

namespace {

constexpr std::array<std::int64_t, 4> kBuyIns = {50'000, 200'000, 500'000, 1'000'000};
constexpr std::array<std::int64_t, 14> kBlindSteps = {1,  2,  3,  4,  6,  8,  10,
                                                      15, 20, 30, 40, 60, 80, 100};

// Percent of the pool per paid place.
std::vector<int> percentsFor(int entrants) {
    // Each row sums to 100. The bounds are inclusive: 6 entrants pay two places, 7 pay three, 19
    // or more pay five.
    if (entrants <= 3) {
        return {100};
    }
    if (entrants <= 6) {
        return {65, 35};
    }
    if (entrants <= 18) {
        return {50, 30, 20};
    }
    return {40, 25, 15, 12, 8};
}

}  // namespace

std::int64_t buyInOfLevel(int level) {
    return level >= 0 && level < static_cast<int>(kBuyIns.size()) ? kBuyIns[level] : 0;
}

std::int64_t feeOf(std::int64_t buyIn, int feePercent) {
    if (buyIn <= 0 || feePercent <= 0) {
        return 0;
    }
    // Splitting off the hundreds keeps the products small, where buyIn * feePercent could
    // overflow. 1,250 at 10 percent gives 12 * 10 + 50 * 10 / 100 = 125.
    return buyIn / 100 * feePercent + buyIn % 100 * feePercent / 100;
}

std::int64_t startingChipsOfLevel(int level) {
    return getBuyIn(level);
}

std::int64_t firstSmallBlindOfLevel(int level) {
    return startingChipsOfLevel(level) / 100;
}

std::int64_t smallBlindAt(std::int64_t firstSmallBlind, int index) {
    if (index < 0) {
        index = 0;
    }
    // The last of the 14 steps is index 13 (x100), so index 14 gives x200 and index 15 gives x400.
    const int last = static_cast<int>(kBlindSteps.size()) - 1;
    std::int64_t blind = firstSmallBlind * kBlindSteps[std::min(index, last)];
    // Past the table the blinds double, up to where they would leave the 64-bit range.
    for (int extra = index - last; extra > 0 && blind < (INT64_MAX / 4); --extra) {
        blind *= 2;
    }
    return blind;
}

std::vector<std::int64_t> payouts(std::int64_t pool, int entrants) {
    if (pool <= 0 || entrants <= 0) {
        return {};
    }
    std::vector<int> percents = percentsFor(entrants);
    if (static_cast<int>(percents.size()) > entrants) {
        percents.resize(static_cast<std::size_t>(entrants));
    }
    std::vector<std::int64_t> prizes;
    prizes.reserve(percents.size());
    for (const int percent : percents) {
        prizes.push_back(pool / 100 * percent + pool % 100 * percent / 100);
    }
    // Shares are rounded down, so their sum can fall short. A pool of 1,001 for 4 entrants gives
    // 650 and 350, and the odd 1 makes the first prize 651.
    prizes[0] += pool - std::accumulate(prizes.begin(), prizes.end(), std::int64_t{0});
    return prizes;
}

std::string blindsUpNotice(std::int64_t smallBlind) {
    return "Blinds up: " + toStringWithComma(smallBlind) + " / " +
           toStringWithComma(2 * smallBlind);
}

std::string breakNotice(std::chrono::milliseconds length) {
    // At least 1, so that a break under a second does not read as 0 min. 90 seconds stay "90 s",
    // as only full minutes take the other form.
    const auto seconds =
        std::max<std::int64_t>(1, std::chrono::duration_cast<std::chrono::seconds>(length).count());
    if (seconds % 60 == 0) {
        return "Break: play resumes in " + std::to_string(seconds / 60) + " min";
    }
    return "Break: play resumes in " + std::to_string(seconds) + " s";
}

}  // namespace pelora::server::tournament
