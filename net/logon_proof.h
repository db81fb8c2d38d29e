#pragma once
// The logon proof, one copy for the client and the server. The client proves it knows the
// password by hashing the server's 4-byte challenge, exactly as it arrived, followed by
// "ID:password" with only the ASCII letters a-z upper-cased (every other byte, Hangul included,
// stays as it is). The proof is the SHA-1 digest's five 32-bit words H0..H4, each written
// little-endian, H0 first: the standard digest with every 4-byte group reversed. The server can
// only check that if it holds the same upper-cased text, so that text is a password equivalent.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using LogonChallenge = std::array<uint8_t, 4>;
using LogonProof = std::array<uint8_t, 20>;

// "ID:password" with a-z upper-cased, byte by byte.
std::string logonProofText(std::string_view loginId, std::string_view password);

// The proof over the challenge and the upper-cased text; nothing when SHA-1 is unavailable.
std::optional<LogonProof> hashLogonProof(const LogonChallenge& challenge, std::string_view text);

// The client's proof for an ID and password. Without SHA-1 it is all zeros, which no server
// accepts (the server refuses to answer a logon when it cannot hash).
LogonProof computeLogonProof(const LogonChallenge& challenge, const std::string& loginId,
                             const std::string& password);

// Compares in constant time.
bool logonProofMatches(const LogonProof& expected, const LogonProof& received);
