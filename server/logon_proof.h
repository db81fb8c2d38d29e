#pragma once
// The server's side of the logon proof (net/logon_proof.h holds the one copy of the rule). The
// client proves it knows the password by hashing the challenge with the upper-cased
// "ID:password" text; the server can only check that if it holds the same text, so the stored
// secret is a password equivalent and is guarded like one.

#include <string>
#include <string_view>

#include "net/logon_proof.h"
#include "server/core/random_source.h"

namespace pelora::server {

using ::LogonChallenge;
using ::LogonProof;
using ::logonProofMatches;

// "ID:password" with the ASCII letters a-z upper-cased: what the account store keeps.
std::string makeLogonSecret(std::string_view loginId, std::string_view password);

// The proof the client must send for this challenge and stored secret. Throws
// std::runtime_error when SHA-1 is unavailable: no logon is then answered at all.
LogonProof computeLogonProof(const LogonChallenge& challenge, std::string_view secret);

// Four bytes from `random` (the CSPRNG in the running server). Throws std::runtime_error if it
// has none.
LogonChallenge makeLogonChallenge(RandomSource& random);

}  // namespace pelora::server
