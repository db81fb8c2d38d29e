#include "server/logon_proof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace pelora::server {

std::string makeLogonSecret(std::string_view loginId, std::string_view password) {
    std::string secret;
    secret.reserve(loginId.size() + 1 + password.size());
    secret.append(loginId).append(":").append(password);
    for (char& c : secret) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x61 && byte <= 0x7A) {
            c = static_cast<char>(byte - 0x20);
        }
    }
    return secret;
}

LogonProof computeLogonProof(const LogonChallenge& challenge, std::string_view secret) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    std::array<std::uint8_t, 20> digest{};
    unsigned int digestLength = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), challenge.data(), challenge.size()) != 1 ||
        EVP_DigestUpdate(context.get(), secret.data(), secret.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &digestLength) != 1 ||
        digestLength != digest.size()) {
        throw std::runtime_error("SHA-1 is not available");
    }
    // The standard digest is H0..H4 big-endian; the proof carries each word little-endian.
    LogonProof proof{};
    for (std::size_t word = 0; word < 5; ++word) {
        for (std::size_t i = 0; i < 4; ++i) {
            proof[word * 4 + i] = digest[word * 4 + (3 - i)];
        }
    }
    return proof;
}

bool logonProofMatches(const LogonProof& expected, const LogonProof& received) {
    return CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

LogonChallenge makeLogonChallenge(RandomSource& random) {
    LogonChallenge challenge{};
    random.fill(challenge);
    return challenge;
}

}  // namespace pelora::server
