#pragma once
// The extras a Hold'em cash table deals on top of the game: the progressive jackpot it feeds
// and pays, the award event every so many hands and the reel game. The rules themselves are
// pure functions here; the dealer (holdem_game) applies them at the start and the end of a
// hand, and every chip they move goes through the outbox to the ledger. See "Jackpot, award
// event and reel game" in README.md.

#include <cstdint>

#include "rules/hand_strength.h"
#include "server/core/random_source.h"

namespace pelora::server::holdem {

struct JackpotRules {
    // Only where the pool's currency is the table's: the pools hold game money, so the money
    // tables feed and win them and the silver tables do not.
    bool enabled = false;
    // A hand whose pot reaches this many big blinds feeds the pool...
    int64_t feedFromPotBigBlinds = 20;
    // ...with this share (per mille, rounded down) of each winner's winnings.
    int feedPerMille = 10;
    // The weakest showdown hand that wins the pool (tests lower it to see wins often).
    StrengthCategory lowestWinningHand = StrengthCategory::kFourCard;
};

struct AwardEventRules {
    // Every this many hands of a table carries the award (0: never).
    int everyHands = 0;
    // Paid by the house and split among the hand's winners.
    int64_t prizeBigBlinds = 10;
};

struct ReelGameRules {
    // A hand runs the reel game with the chance 1 in this (0: never). It runs only where the
    // client shows it (every edition but 0) and at the stakes its award pictures name.
    int oneInHands = 0;
};

struct TableExtras {
    JackpotRules jackpot;
    AwardEventRules award;
    ReelGameRules reel;

    // What the command-line server deals (the engine's default is none of it).
    static TableExtras standard() {
        return {
            .jackpot = {.enabled = true}, .award = {.everyHands = 30}, .reel = {.oneInHands = 5}};
    }
};

// The share (per mille) of the pool that `strength` wins, 0 when it wins nothing: the hand must
// reach the rules' weakest winning hand and be of a better kind than the board alone makes (the
// pocket cards make it; a kicker does not).
int jackpotSharePerMille(HandStrength strength, HandStrength boardAlone, const JackpotRules& rules);

// The part of `winnings` that goes into the pool from a hand whose pot is `pot`.
int64_t jackpotFeed(int64_t winnings, int64_t pot, int64_t bigBlind, const JackpotRules& rules);

// One reel game: three symbols 0..2 drawn uniformly, and the award level they make (three of a
// kind: the symbol + 1, anything else: 0).
struct ReelDraw {
    int32_t level = 0;
    int32_t symbols[3] = {0, 0, 0};
};
ReelDraw drawReels(RandomSource& random);

// What the reel award of `level` pays at a table of Hold'em bet index `betIndex` (the amounts
// the table's award pictures show); 0 where there is no picture, so no reel game there.
int64_t reelPrize(int betIndex, int32_t level);
bool tableHasReelGame(int edition, int betIndex);

}  // namespace pelora::server::holdem
