/*
 * Computes and compares logon proofs. The ID and password become one normalised text, the
 * challenge and that text go through SHA-1 in this order, and the digest is rearranged word by
 * word. The client's function runs the whole chain, while a caller that already holds the
 * normalised text can start at the hashing step.
 */
#include "net/logon_proof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

std::string logonProofText(std::string_view loginId, std::string_view password) {
    std::string text;
    // Reserving the exact final size means the appends never reallocate, which would leave part of
    // the password behind in a released block.
    text.reserve(loginId.size() + 1 + password.size());
    text.append(loginId).append(":").append(password);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z') {
            c = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return text;
}

std::optional<LogonProof> hashLogonProof(const LogonChallenge& challenge, std::string_view text) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    LogonProof digest{};
    unsigned int length = 0;
    // The chain stops at the first failure, so a null context never reaches OpenSSL. The challenge
    // must be fed before the text, as the digest depends on the order.
    const bool hashed = context && EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) == 1 &&
                        EVP_DigestUpdate(context.get(), challenge.data(), challenge.size()) == 1 &&
                        EVP_DigestUpdate(context.get(), text.data(), text.size()) == 1 &&
                        EVP_DigestFinal_ex(context.get(), digest.data(), &length) == 1 &&
                        length == digest.size();
    if (!hashed) {
        return std::nullopt;
    }
    // The digest is H0..H4 big-endian; the proof carries each word little-endian.
    LogonProof proof{};
    for (std::size_t word = 0; word < 5; ++word) {
        for (std::size_t i = 0; i < 4; ++i) {
            // Digest bytes 01 02 03 04 become 04 03 02 01; for word 1, proof[4] takes digest[7].
            proof[word * 4 + i] = digest[word * 4 + (3 - i)];
        }
    }
    OPENSSL_cleanse(digest.data(), digest.size());
    return proof;
}

LogonProof computeLogonProof(const LogonChallenge& challenge, const std::string& loginId,
                             const std::string& password) {
    std::string text = logonProofText(loginId, password);
    const std::optional<LogonProof> proof = hashLogonProof(challenge, text);
    // The text holds the password: leave nothing of it in freed memory.
    OPENSSL_cleanse(text.data(), text.size());
    return proof.value_or(LogonProof{});
}

bool logonProofMatches(const LogonProof& expected, const LogonProof& received) {
    return CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}
