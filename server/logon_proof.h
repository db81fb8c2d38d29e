#pragma once
// The logon secret and proof. The client proves it knows the password by hashing the challenge
// with the upper-cased "ID:password" text; the server can only check that if it holds the same
// text, so the stored secret is a password equivalent and is guarded like one.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/core/random_source.h"

namespace pelora::server {

using LogonChallenge = std::array<std::uint8_t, 4>;
using LogonProof = std::array<std::uint8_t, 20>;

// "ID:password" with the ASCII letters a-z upper-cased; every other byte (bytes of 0x80 and
// above included) stays as it is.
std::string makeLogonSecret(std::string_view loginId, std::string_view password);

// SHA-1 over the 4 challenge bytes as sent, then the secret; each of the five digest words is
// written little-endian, H0 first.
LogonProof computeLogonProof(const LogonChallenge& challenge, std::string_view secret);

// Compares in constant time.
bool logonProofMatches(const LogonProof& expected, const LogonProof& received);

// Four bytes from `random` (the CSPRNG in the running server). Throws std::runtime_error if it
// has none.
LogonChallenge makeLogonChallenge(RandomSource& random);

}  // namespace pelora::server
