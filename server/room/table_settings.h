#pragma once
// How the server's dealers and bots play: on for the command-line server, bots off in tests
// unless a test asks for them.

#include <chrono>
#include <cstdint>

#include "server/games/holdem/holdem_game.h"

namespace pelora::server {

struct TableSettings {
    // Hold'em tables players make are dealt by the server (the demo tables are not).
    bool holdemDealer = true;
    // The turn time and the pauses of every Hold'em table; its stake and seat count come from
    // the room.
    holdem::HoldemSettings holdem;
    // The jackpot, award event and reel game of every Hold'em table (the jackpot only at the
    // money tables).
    holdem::TableExtras extras = holdem::TableExtras::standard();
    // Bots that join a table with a person and free seats, after `botWait`. 0: none.
    int botsPerTable = 3;
    std::chrono::milliseconds botWait{3'000};
    std::chrono::milliseconds botThinkTime{1'500};
    int botEquitySamples = 200;
    // A bot buys in for this many big blinds, paid by the house, and pays it back when it
    // leaves.
    std::int64_t botBuyInBigBlinds = 40;
};

}  // namespace pelora::server
