#include "server/logon_proof.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace pelora::server {
namespace {

std::string hex(const LogonProof& proof) {
    std::string out;
    for (const auto byte : proof) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        out += pair;
    }
    return out;
}

TEST(LogonSecret, UpperCasesOnlyAsciiLetters) {
    EXPECT_EQ(makeLogonSecret("demo01", "secret"), "DEMO01:SECRET");
    // Bytes of 0x80 and above (here EUC-KR) and ASCII other than a-z stay as they are.
    EXPECT_EQ(makeLogonSecret("aZ{`", "p\xB0\xA1ss~"), "AZ{`:P\xB0\xA1SS~");
    EXPECT_EQ(makeLogonSecret("", ""), ":");
}

// Expected values computed with another SHA-1 implementation: the digest's 32-bit words each
// written little-endian, the challenge hashed as its bytes arrived.
TEST(LogonProof, MatchesIndependentlyComputedVectors) {
    struct Case {
        LogonChallenge challenge;
        std::string secret;
        const char* proof;
    };
    const Case cases[] = {
        {{0x04, 0x03, 0x02, 0x01}, "DEMO01:SECRET", "c4bd4c4d1cd942d2495e0610bd1234deab035b47"},
        {{0xDE, 0xAD, 0xBE, 0xEF}, "ABC:P\xB0\xA1SS", "6441158c5fae810fbf8ea131367599460a94c22f"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex(computeLogonProof(c.challenge, c.secret)), c.proof) << c.secret;
    }
}

TEST(LogonProof, AnyChangedByteFailsTheCheck) {
    const LogonProof good = computeLogonProof({1, 2, 3, 4}, "DEMO01:SECRET");
    EXPECT_TRUE(logonProofMatches(good, good));
    for (std::size_t i = 0; i < good.size(); i += 7) {
        LogonProof bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(logonProofMatches(good, bad)) << "byte " << i;
    }
    // Another challenge, same secret: another proof (a replay does not pass).
    EXPECT_FALSE(logonProofMatches(good, computeLogonProof({1, 2, 3, 5}, "DEMO01:SECRET")));
}

}  // namespace
}  // namespace pelora::server
