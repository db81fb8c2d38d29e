#pragma once
// How the tournaments run: the sit-and-go tables of the Hold'em lobby's channel 2 and the
// scheduled multi-table tournaments of its channel 3. Settings, not constants: tests run them
// fast, `./dev run` adds a demo schedule.

#include <chrono>
#include <cstdint>
#include <vector>

#include "server/games/holdem/holdem_game.h"

namespace pelora::server {

// One start of the daily schedule, in the server's local time.
struct TournamentStart {
    int hour = 0;
    int minute = 0;
};

struct TournamentSettings {
    // A sit-and-go table at every level in channel 2.
    bool sitAndGo = true;
    // Bots take the free seats of a sit-and-go this long after its first player sat down.
    std::chrono::milliseconds sitAndGoBotWait{20'000};
    // Every blind level lasts this long (the clock starts with the first hand).
    std::chrono::milliseconds blindLevel{180'000};
    // The house's fee on top of every buy-in, in percent of it.
    int feePercent = 10;
    // The turn time and the pauses of every tournament table.
    holdem::HoldemSettings holdem;
    std::chrono::milliseconds botThinkTime{1'500};
    int botEquitySamples = 200;

    // Multi-table tournaments: the daily starts, and (for `./dev run`) one more every
    // `demoEvery` from the server's start, registration open `registrationOpens` before.
    std::vector<TournamentStart> schedule;
    std::chrono::milliseconds demoEvery{0};
    std::chrono::milliseconds registrationOpens{std::chrono::minutes(30)};
    // Stake level of the scheduled tournaments (buy-in, starting chips, first blinds).
    int scheduledLevel = 0;
    // Fewer entrants than this at the start: cancelled, every buy-in and fee paid back.
    int fewestPlayers = 2;
    // Bots that register for every scheduled tournament (0: none).
    int botsPerTournament = 12;
    // Most entrants of a scheduled tournament.
    int mostPlayers = 90;
    // A scheduled tournament breaks for `breakSeconds` after every `breakEvery` of play: each
    // table finishes its hand and waits, the break begins when the last one is waiting, and
    // the blind clock stands still until play resumes. 0 in either: no breaks.
    std::chrono::milliseconds breakEvery{std::chrono::minutes(60)};
    std::chrono::milliseconds breakSeconds{std::chrono::minutes(5)};
    // A finished or cancelled tournament stays in the list this long.
    std::chrono::milliseconds keepFinished{std::chrono::minutes(10)};
};

}  // namespace pelora::server
