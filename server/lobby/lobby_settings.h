#pragma once
// The lobby's settings: demo tables, chat limits and the accounts allowed to send notices.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/base/log_throttle.h"

namespace pelora::server {

using engine::LogLimit;
using engine::LogThrottle;

struct LobbySettings {
    // Tables made at start in every lobby of the cash channels (game kinds 6-9, channels 0
    // and 1), so a new player sees a living lobby; they stay when empty. 0: none.
    int demoTablesPerLobby = 3;
    // Placeholder players ("demo-1", ...) seated at each demo table, at most its size less one
    // so a real player always finds a seat.
    int demoPlayersPerTable = 2;
    // A chat line longer than this is cut at the last whole character within it.
    std::size_t chatMaxBytes = 200;
    // Lines one session may send per window; the rest are dropped.
    LogLimit chatRate{5, std::chrono::seconds(5)};
    // Login IDs whose chat may carry the notice kinds 3 and 4; everyone else's are refused.
    std::vector<std::string> chatOperators;
};

}  // namespace pelora::server
