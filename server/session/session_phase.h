#pragma once
// How far a session has come, as the routes see it. Each phase includes the ones before it: a
// player at a table is also in a channel and logged in.

#include "server/session/session_state.h"

namespace pelora::server {

enum class Phase {
    Connected,  // any open session: version check, name checks, sign-up, the logon itself
    LoggedIn,   // the logon proof matched
    InChannel,  // in the lobby of a game kind and channel
    AtTable,    // seated at a table
};

Phase phaseOf(const SessionState& state);

inline bool hasReached(Phase current, Phase needed) {
    return static_cast<int>(current) >= static_cast<int>(needed);
}

const char* phaseName(Phase phase);

}  // namespace pelora::server
