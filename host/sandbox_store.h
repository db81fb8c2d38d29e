#pragma once
// The desktop's stand-in for a store: there is no store on the desktop, so a purchase the
// server asks for is "bought" here at once and vouched for by a receipt signed with the
// sandbox store's private key (Ed25519). The server credits it only when the signature
// verifies with the public key in its own settings, so a client cannot credit itself by its
// word alone. The key comes from a host setting (a file, mode 0600 and owned by the user), never
// from the program.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace host {

struct SignedReceipt {
    std::string purchase;   // the purchase record (net/messages/store_receipt.h)
    std::string signature;  // hex
};

class SandboxStore {
public:
    // The private key as 64 hex digits on the file's first line. nullptr, with the reason in
    // `error` (never the key), when the file is missing, open to others or malformed.
    static std::unique_ptr<SandboxStore> open(const std::filesystem::path& keyFile,
                                              std::string& error);
    // From the key's hex text (for tests); nullptr when it is not a key.
    static std::unique_ptr<SandboxStore> fromHex(const std::string& privateKeyHex);
    ~SandboxStore();
    SandboxStore(const SandboxStore&) = delete;
    SandboxStore& operator=(const SandboxStore&) = delete;

    // A receipt for the server's payload and item with a fresh order id; nullopt when the
    // payload or item cannot go into a record, or libcrypto fails.
    std::optional<SignedReceipt> buy(const std::string& payload, const std::string& itemName);

private:
    struct Key;
    explicit SandboxStore(std::unique_ptr<Key> key);
    std::unique_ptr<Key> key_;
};

}  // namespace host
