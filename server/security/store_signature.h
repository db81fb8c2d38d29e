#pragma once
// The sandbox store's signatures: Ed25519 through libcrypto. The store (the desktop host) signs
// each purchase record with its private key; the server holds only the public key, from its
// settings, and credits nothing whose signature does not verify. Keys travel as hex text: 64
// characters for either key, 128 for a signature.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pelora::server {

class StoreSignatureVerifier {
public:
    // nullopt when `publicKeyHex` is not 64 hex characters of an Ed25519 public key.
    static std::optional<StoreSignatureVerifier> fromHex(std::string_view publicKeyHex);

    bool verify(std::string_view message, std::string_view signatureHex) const;

private:
    struct KeyFree {
        void operator()(void* key) const;
    };
    explicit StoreSignatureVerifier(std::shared_ptr<void> key) : key_(std::move(key)) {}
    std::shared_ptr<void> key_;  // an EVP_PKEY
};

struct StoreKeyPair {
    std::string privateKeyHex;  // a secret: write it to a private file, never to a log
    std::string publicKeyHex;
};

// A fresh key pair from the system's random source; nullopt when libcrypto fails.
std::optional<StoreKeyPair> generateStoreKeyPair();

// Hex text to bytes; nullopt for an odd length or a character that is not hex.
std::optional<std::string> bytesFromHex(std::string_view hex);
std::string hexOf(std::string_view bytes);

}  // namespace pelora::server
