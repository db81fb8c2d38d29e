#include "server/session/session_phase.h"

namespace pelora::server {

Phase phaseOf(const SessionState& state) {
    // A kicked session has lost its logon: its kick notice is on the way and it closes next.
    return state.phase == LogonPhase::kLoggedIn ? Phase::LoggedIn : Phase::Connected;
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
