/*
 * Checks Ed25519 signatures through OpenSSL, with keys and signatures passed as hex text.
 * `fromHex` turns a public key into a verifier, whose `verify` decodes the signature and tests it
 * against the raw message bytes. `generateStoreKeyPair` makes a new pair in the same hex form, so
 * its public half can be given to `fromHex`. Malformed input and OpenSSL failures come back as an
 * empty optional or false.
 */
#include "server/security/store_signature.h"

#include <openssl/evp.h>

namespace pelora::server {

namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// Returns -1 for a character that is not a hex digit; both cases are accepted, so 'b' and 'B' give
// 11.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// These deleters let `unique_ptr` release OpenSSL objects on every return path.
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyContextFree {
    void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

}  // namespace

std::optional<std::string> bytesFromHex(std::string_view hex) {
    // Each byte takes two digits, so an odd length is refused. Empty text is valid and gives an
    // empty string, which is why callers check the decoded size themselves.
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "4f" gives 4 * 16 + 15 = 79.
        bytes.push_back(static_cast<char>(high * 16 + low));
    }
    return bytes;
}

std::string hexOf(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // `char` may be signed; without the cast a byte of 0x80 or more could shift to a negative
        // index into `kDigits`.
        const auto byte = static_cast<unsigned char>(c);
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0F]);
    }
    return hex;
}

void StoreSignatureVerifier::KeyFree::operator()(void* key) const {
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key));
}

std::optional<StoreSignatureVerifier> StoreSignatureVerifier::fromHex(
    std::string_view publicKeyHex) {
    const auto raw = bytesFromHex(publicKeyHex);
    if (!raw || raw->size() != kKeyBytes) {
        return std::nullopt;
    }
    EVP_PKEY* key =
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(*raw), raw->size());
    if (key == nullptr) {
        return std::nullopt;
    }
    // The shared pointer takes ownership here, and copies of the verifier can share the key; the
    // last owner frees it.
    return StoreSignatureVerifier(std::shared_ptr<void>(key, KeyFree{}));
}

bool StoreSignatureVerifier::verify(std::string_view message, std::string_view signatureHex) const {
    const auto signature = bytesFromHex(signatureHex);
    if (!signature || signature->size() != kSignatureBytes) {
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // The digest argument is null because Ed25519 does its own hashing and OpenSSL accepts no
    // separate digest for it.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr,
                                         static_cast<EVP_PKEY*>(key_.get())) != 1) {
        return false;
    }
    // Ed25519 needs the whole message in one call. Only 1 means a match: a mismatch gives 0 and
    // other errors can be negative, so the result must not be tested as a plain boolean.
    return EVP_DigestVerify(context.get(), bytesOf(*signature), signature->size(), bytesOf(message),
                            message.size()) == 1;
}

std::optional<StoreKeyPair> generateStoreKeyPair() {
    std::unique_ptr<EVP_PKEY_CTX, PkeyContextFree> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 ||
        EVP_PKEY_keygen(context.get(), &made) != 1) {
        return std::nullopt;
    }
    // Ownership is taken before the raw keys are read, so the failure return below frees the key
    // as well.
    std::unique_ptr<EVP_PKEY, PkeyFree> key(made);
    std::string privateKey(kKeyBytes, '\0');
    std::string publicKey(kKeyBytes, '\0');
    // OpenSSL reads these lengths as the buffer sizes and overwrites them with the bytes written,
    // so they are checked again after the calls.
    std::size_t privateLength = privateKey.size();
    std::size_t publicLength = publicKey.size();
    if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(privateKey.data()),
                                     &privateLength) != 1 ||
        EVP_PKEY_get_raw_public_key(key.get(), reinterpret_cast<unsigned char*>(publicKey.data()),
                                    &publicLength) != 1 ||
        privateLength != kKeyBytes || publicLength != kKeyBytes) {
        return std::nullopt;
    }
    return StoreKeyPair{hexOf(privateKey), hexOf(publicKey)};
}

}  // namespace pelora::server
