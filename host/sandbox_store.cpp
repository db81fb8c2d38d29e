/*
 * Turns 64 hex digits into an Ed25519 private key and signs purchase records with it. open checks
 * the key file and hands its first line to fromHex, which builds the store; buy then makes a
 * random order id, composes the record, signs its exact bytes and returns record and signature as
 * text. A failure on the way yields a null store or nullopt, so a store that exists holds a parsed
 * key for buy to use.
 */
#include "host/sandbox_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>

#include "net/messages/store_receipt.h"

namespace host {

// Defined here rather than in the header, so that users of the store need no OpenSSL types; the
// deleter frees the key along with the store.
struct SandboxStore::Key {
    struct Free {
        void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    };
    std::unique_ptr<EVP_PKEY, Free> pkey;
};

namespace {

constexpr std::size_t kKeyBytes = 32;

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

std::optional<std::array<unsigned char, kKeyBytes>> keyBytes(const std::string& hex) {
    // The length test comes first, so the loop can read hex[0] to hex[63] without further checks.
    // Each pair gives one byte: "7f" is 7 * 16 + 15 = 127.
    if (hex.size() != kKeyBytes * 2) {
        return std::nullopt;
    }
    std::array<unsigned char, kKeyBytes> bytes{};
    for (std::size_t i = 0; i < kKeyBytes; ++i) {
        const int high = hexValue(hex[2 * i]);
        const int low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return bytes;
}

std::string hexOf(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return hex;
}

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

}  // namespace

SandboxStore::SandboxStore(std::unique_ptr<Key> key) : key_(std::move(key)) {}
// Defaulted here because unique_ptr can destroy a Key only where the type is complete.
SandboxStore::~SandboxStore() = default;

std::unique_ptr<SandboxStore> SandboxStore::fromHex(const std::string& privateKeyHex) {
    auto raw = keyBytes(privateKeyHex);
    if (!raw) {
        return nullptr;
    }
    auto key = std::make_unique<Key>();
    key->pkey.reset(
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw->data(), raw->size()));
    // Stands before the null test, so the raw bytes are overwritten on the failed path too.
    raw->fill(0);
    if (!key->pkey) {
        return nullptr;
    }
    return std::unique_ptr<SandboxStore>(new SandboxStore(std::move(key)));
}

std::unique_ptr<SandboxStore> SandboxStore::open(const std::filesystem::path& keyFile,
                                                 std::string& error) {
    struct stat info {};
    if (::stat(keyFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "the sandbox store's key file " + keyFile.string() + " is missing";
        return nullptr;
    }
    // A single group or other permission bit refuses the file: 0644 leaves 044 after the mask,
    // 0600 leaves 0.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 || info.st_uid != ::getuid()) {
        error = "the sandbox store's key file " + keyFile.string() +
                " must be the user's own and closed to others (chmod 600 it)";
        return nullptr;
    }
    std::ifstream in(keyFile);
    std::string line;
    std::getline(in, line);
    auto store = fromHex(line);
    std::fill(line.begin(), line.end(), '\0');
    if (!store) {
        error = "the sandbox store's key file " + keyFile.string() + " holds no key";
    }
    return store;
}

std::optional<SignedReceipt> SandboxStore::buy(const std::string& payload,
                                               const std::string& itemName) {
    std::array<unsigned char, store_receipt::kOrderIdDigits / 2> order{};
    if (RAND_bytes(order.data(), static_cast<int>(order.size())) != 1) {
        return std::nullopt;
    }
    const auto record =
        store_receipt::compose({hexOf(order.data(), order.size()), payload, itemName});
    if (!record) {
        return std::nullopt;
    }
    // Ed25519 hashes internally, so the digest argument is null and the message goes through the
    // one-shot EVP_DigestSign. length enters as the buffer size and leaves as the bytes written,
    // 64, which become 128 hex digits.
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    std::array<unsigned char, 64> signature{};
    std::size_t length = signature.size();
    if (!context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_->pkey.get()) != 1 ||
        EVP_DigestSign(context.get(), signature.data(), &length,
                       reinterpret_cast<const unsigned char*>(record->data()),
                       record->size()) != 1) {
        return std::nullopt;
    }
    return SignedReceipt{*record, hexOf(signature.data(), length)};
}

}  // namespace host
