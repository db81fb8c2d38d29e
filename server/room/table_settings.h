#pragma once
// How the server's dealers and bots play: on for the command-line server, bots off in tests
// unless a test asks for them.

#include <chrono>
#include <cstdint>

#include "server/games/baccarat/baccarat_game.h"
#include "server/games/bigtwo/bigtwo_game.h"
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
    // The pace of the Baccarat rooms' rounds.
    baccarat::BaccaratSettings baccarat;

    // Big Two tables players make are dealt by the server, with the same bots as Hold'em (per
    // table, wait, think time).
    bool bigTwoDealer = true;
    // The turn time and the pauses of every Big Two table; its stake, seat count and currency
    // come from the room.
    bigtwo::BigTwoSettings bigTwo;
    // A Big Two bot brings this many stakes to the table, paid by the house into the table's
    // account, and pays what is left back when it leaves.
    std::int64_t bigTwoBotStakes = 100;
};

}  // namespace pelora::server
