/*
 * Computes the amounts and odds of a table's extras without keeping state. Settings that rule a
 * payment out give 0 instead of an error, so callers can use the result directly. Only drawReels
 * has a side effect, as it draws from the random source passed in.
 */
#include "server/games/holdem/table_extras.h"

namespace pelora::server::holdem {

namespace {

constexpr int kAce = 12;

bool isRoyal(HandStrength strength) {
    // The top card's rank sits in the highest of the five rank nibbles.
    return strengthCategory(strength) == StrengthCategory::kStraightFlush &&
           ((strength >> 16) & 0xF) == kAce;
}

}  // namespace

int jackpotSharePerMille(HandStrength strength, HandStrength boardAlone,
                         const JackpotRules& rules) {
    // The comparison is by category, so four of a kind on the board with a better kicker in hand
    // wins nothing.
    if (!rules.enabled || strengthCategory(strength) <= strengthCategory(boardAlone) ||
        strengthCategory(strength) < rules.lowestWinningHand) {
        return 0;
    }
    // Must come before the switch, where a royal would count as a plain straight flush and get
    // 300.
    if (isRoyal(strength)) {
        return 500;
    }
    switch (strengthCategory(strength)) {
        case StrengthCategory::kStraightFlush:
            return 300;
        case StrengthCategory::kFourCard:
            return 100;
        default:
            return 20;  // only at tables whose rules name a weaker hand
    }
}

int64_t jackpotFeed(int64_t winnings, int64_t pot, int64_t bigBlind, const JackpotRules& rules) {
    if (!rules.enabled || winnings <= 0 || bigBlind <= 0 || rules.feedPerMille <= 0 ||
        pot < rules.feedFromPotBigBlinds * bigBlind) {
        return 0;
    }
    // Splitting off the thousands keeps the product small without changing the rounding: 1,234 at
    // 10 per mille gives 10 + 2 = 12.
    return winnings / 1000 * rules.feedPerMille + winnings % 1000 * rules.feedPerMille / 1000;
}

ReelDraw drawReels(RandomSource& random) {
    ReelDraw draw;
    for (int32_t& symbol : draw.symbols) {
        symbol = static_cast<int32_t>(random.below(3));
    }
    const bool three = draw.symbols[0] == draw.symbols[1] && draw.symbols[1] == draw.symbols[2];
    // Three equal symbols come up in 3 of 27 draws, one for each level from 1 to 3.
    draw.level = three ? draw.symbols[0] + 1 : 0;
    return draw;
}

int64_t reelPrize(int betIndex, int32_t level) {
    // These bounds also keep the shift between 0 and 4, so the top prize is 80,000.
    if (betIndex < 1 || betIndex > 3 || level < 1 || level > 3) {
        return 0;
    }
    // 5,000 at bet index 1 and level 1, doubling with each step of either.
    return int64_t{5'000} << ((betIndex - 1) + (level - 1));
}

bool tableHasReelGame(int edition, int betIndex) {
    return edition != 0 && reelPrize(betIndex, 1) > 0;
}

}  // namespace pelora::server::holdem
