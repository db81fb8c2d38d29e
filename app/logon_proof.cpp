#include "app/logon_proof.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

std::string logonProofText(const std::string& loginId, const std::string& password) {
    std::string text = loginId + ":" + password;
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 'a' && byte <= 'z') {
            c = static_cast<char>(byte - 'a' + 'A');
        }
    }
    return text;
}

LogonProof computeLogonProof(const LogonChallenge& challenge, const std::string& loginId,
                             const std::string& password) {
    std::string text = logonProofText(loginId, password);

    LogonProof digest{};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    unsigned int length = 0;
    const bool hashed = context && EVP_DigestInit_ex(context.get(), EVP_sha1(), nullptr) == 1 &&
                        EVP_DigestUpdate(context.get(), challenge.data(), challenge.size()) == 1 &&
                        EVP_DigestUpdate(context.get(), text.data(), text.size()) == 1 &&
                        EVP_DigestFinal_ex(context.get(), digest.data(), &length) == 1 &&
                        length == digest.size();
    // The text holds the password: leave nothing of it in freed memory.
    OPENSSL_cleanse(text.data(), text.size());
    if (!hashed) {
        // No digest means no valid proof; all zeros is one the server refuses.
        return LogonProof{};
    }

    // The digest is H0..H4 big-endian; the server wants each word little-endian.
    for (size_t word = 0; word < digest.size(); word += 4) {
        std::reverse(digest.begin() + word, digest.begin() + word + 4);
    }
    return digest;
}
