#pragma once
// The tests' sandbox store: signs purchase records the way the desktop host's store does, with
// a key pair made for the test. Header-only: the server library does not carry it.

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>

#include "net/messages/store_receipt.h"
#include "server/security/store_signature.h"

namespace pelora::server::testing {

class StoreSigner {
public:
    StoreSigner() : keys_(generateStoreKeyPair().value()) {}

    const std::string& publicKeyHex() const { return keys_.publicKeyHex; }

    std::string sign(const std::string& message) const {
        const std::string raw = bytesFromHex(keys_.privateKeyHex).value();
        std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
            EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr,
                                         reinterpret_cast<const unsigned char*>(raw.data()),
                                         raw.size()),
            &EVP_PKEY_free);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
        unsigned char signature[64];
        std::size_t length = sizeof signature;
        if (!key || !context ||
            EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
            EVP_DigestSign(context.get(), signature, &length,
                           reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) != 1) {
            return {};
        }
        return hexOf(std::string_view(reinterpret_cast<const char*>(signature), length));
    }

    // A purchase record for the server's payload and item, with the given order id.
    static std::string record(const std::string& orderId, const std::string& payload,
                              const std::string& item) {
        return store_receipt::compose({orderId, payload, item}).value_or("");
    }

private:
    StoreKeyPair keys_;
};

}  // namespace pelora::server::testing
