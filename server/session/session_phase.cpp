#include "server/session/session_phase.h"

namespace pelora::server {

Phase phaseOf(const SessionState& state) {
    // A kicked session has lost its logon: its kick notice is on the way and it closes next.
    if (state.phase != LogonPhase::kLoggedIn) {
        return Phase::Connected;
    }
    if (state.roomId != 0) {
        return Phase::AtTable;
    }
    return state.inLobby ? Phase::InChannel : Phase::LoggedIn;
}

const char* phaseName(Phase phase) {
    switch (phase) {
        case Phase::Connected:
            return "connected";
        case Phase::LoggedIn:
            return "logged in";
        case Phase::InChannel:
            return "in a channel";
        case Phase::AtTable:
            return "at a table";
    }
    return "unknown";
}

}  // namespace pelora::server
