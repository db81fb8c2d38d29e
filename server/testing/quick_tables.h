#pragma once
// Table settings for end-to-end tests: the dealer on, bots that sit down and act at once, and
// pauses short enough that a hand takes a few seconds of frames while the client's animations
// still finish inside them.

#include <chrono>

#include "server/room/table_settings.h"

namespace pelora::server::testing {

inline void dealHoldemQuickly(TableSettings& tables, std::chrono::milliseconds turnTime,
                              int bots = 2) {
    using std::chrono::milliseconds;
    tables.holdemDealer = true;
    tables.botsPerTable = bots;
    tables.botWait = milliseconds(0);
    tables.botThinkTime = milliseconds(0);
    tables.botEquitySamples = 20;
    auto& holdem = tables.holdem;
    holdem.dealPause = milliseconds(300);
    holdem.boardPause = milliseconds(200);
    holdem.showdownPause = milliseconds(200);
    holdem.resultPause = milliseconds(300);
    holdem.nextHandPause = milliseconds(100);
    holdem.turnTime = turnTime;
}

// The turn keeps its setting unless `turnTime` is given: the client's bar shows 15 s whatever
// the server allows.
inline void dealBigTwoQuickly(TableSettings& tables,
                              std::chrono::milliseconds turnTime = std::chrono::milliseconds(0)) {
    using std::chrono::milliseconds;
    tables.bigTwoDealer = true;
    tables.botsPerTable = 3;
    tables.botWait = milliseconds(0);
    tables.botThinkTime = milliseconds(0);
    auto& bigTwo = tables.bigTwo;
    bigTwo.startDelay = milliseconds(200);
    bigTwo.resultPause = milliseconds(400);
    bigTwo.dealGrace = milliseconds(300);
    if (turnTime.count() > 0) {
        bigTwo.turnTime = turnTime;
    }
}

}  // namespace pelora::server::testing
