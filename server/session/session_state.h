#pragma once
// Where one connection stands in the logon, and what it has proven.

#include <cstdint>
#include <string>

#include "server/logon_proof.h"

namespace pelora::server {

enum class LogonPhase {
    kConnected,      // nothing proven; may check names, sign up, start a logon
    kChallengeSent,  // a challenge is out for `loginId`; the next step is its proof
    kLoggedIn,       // the proof matched; the account's requests are served
    kKicked,         // logged in elsewhere; the kick notice is on its way and then we close
};

struct SessionState {
    LogonPhase phase = LogonPhase::kConnected;
    std::string loginId;  // the ID being proven or logged in
    std::uint32_t userId = 0;
    LogonChallenge challenge{};
    int failedLogons = 0;
    std::int32_t gameKind = 0;
    std::int32_t channel = 0;
    // Written by the lobby only: the session watches the lobby of its game kind and channel,
    // or sits at a table (room id; 0: none).
    bool inLobby = false;
    std::uint32_t roomId = 0;
    // Cash queries answered in this logon. The client asks once by itself after the logon;
    // only a later one (the player pressing "cash") may bring a store purchase offer.
    int cashQueries = 0;
};

}  // namespace pelora::server
