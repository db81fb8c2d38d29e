#pragma once
// The logon proof the server checks: SHA-1 over the server's 4-byte challenge, exactly as it
// arrived, followed by "ID:password" with only the ASCII letters a-z upper-cased (every other
// byte, Hangul included, stays as it is). The proof is the digest's five 32-bit words H0..H4,
// each written little-endian, H0 first: the standard digest with every 4-byte group reversed.

#include <array>
#include <cstdint>
#include <string>

using LogonChallenge = std::array<uint8_t, 4>;
using LogonProof = std::array<uint8_t, 20>;

// "ID:password" with a-z upper-cased, byte by byte.
std::string logonProofText(const std::string& loginId, const std::string& password);

LogonProof computeLogonProof(const LogonChallenge& challenge, const std::string& loginId,
                             const std::string& password);
