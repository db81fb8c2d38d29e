/*
 * Checks the sandbox store by itself and then behind the desktop host. TestKey makes a new Ed25519
 * pair and gives its private half to the store as hex, then verifies what the store signed. The
 * key file test walks one file through a wrong mode, the right mode and wrong contents. The last
 * test drives the host calls and drains the main queue between them, collecting what the native
 * callbacks receive in local vectors.
 */
#include "host/sandbox_store.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/main_queue.h"
#include "engine/window/toast_overlay.h"
#include "host/desktop_host.h"
#include "host/host_bridge.h"
#include "host/host_calls.h"
#include "host/native_callbacks.h"
#include "net/messages/store_receipt.h"

namespace host {
namespace {

std::string hexOf(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (std::size_t i = 0; i < size; ++i) {
        hex.push_back(kDigits[bytes[i] >> 4]);
        hex.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return hex;
}

// Undoes hexOf two digits at a time, so "0a" becomes the byte 10. std::stoi throws on a pair that
// does not start with a number, which would fail the test.
std::string bytesOf(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A key pair made for the test: the private key as the store's setting holds it, and the
// public key that verifies its receipts (as the server does, through libcrypto).
struct TestKey {
    TestKey() {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
            EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
        EVP_PKEY* made = nullptr;
        EVP_PKEY_keygen_init(context.get());
        EVP_PKEY_keygen(context.get(), &made);
        // key owns the pair from here on. The private half is then read back as 32 raw bytes and
        // kept as 64 digits, the form fromHex takes.
        key.reset(made);
        unsigned char raw[32];
        std::size_t length = sizeof raw;
        EVP_PKEY_get_raw_private_key(made, raw, &length);
        privateHex = hexOf(raw, length);
    }
    bool verifies(const std::string& message, const std::string& signatureHex) const {
        const std::string signature = bytesOf(signatureHex);
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                        &EVP_MD_CTX_free);
        // Both results are compared with 1, because libcrypto reports a mismatch or an error with
        // other values, some of them negative and so true if taken as a bool.
        return EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
               EVP_DigestVerify(
                   context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                   signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                   message.size()) == 1;
    }
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, &EVP_PKEY_free};
    std::string privateHex;
};

TEST(SandboxStore, SignsAReceiptForThePayloadWithAFreshOrderEachTime) {
    const TestKey key;
    const auto store = SandboxStore::fromHex(key.privateHex);
    ASSERT_TRUE(store);
    const auto first = store->buy("0123abcd", "cash_30000");
    const auto second = store->buy("0123abcd", "cash_30000");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(key.verifies(first->purchase, first->signature));
    // One added byte must make the signature fail, since it is over the record's exact bytes.
    EXPECT_FALSE(key.verifies(first->purchase + "x", first->signature));
    const auto record = store_receipt::parse(first->purchase);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->payload, "0123abcd");
    EXPECT_EQ(record->itemName, "cash_30000");
    // Payload and item are the same both times, so the random order id is what tells the two
    // records apart.
    EXPECT_NE(record->orderId, store_receipt::parse(second->purchase)->orderId);
    // A payload that would break the record's lines is not signed.
    EXPECT_FALSE(store->buy("ab\nitem cash_1", "cash_30000"));
}

TEST(SandboxStore, TheKeyFileMustBePrivateAndHoldAKey) {
    std::string dir = (std::filesystem::temp_directory_path() / "pelora-store-XXXXXX").string();
    // mkdtemp replaces the X characters in place, which is why dir is a mutable string and not a
    // path.
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    const std::filesystem::path file = std::filesystem::path(dir) / "store.key";
    const TestKey key;
    // The unnamed stream closes at the end of the statement, so the key is written out before open
    // reads it.
    std::ofstream(file) << key.privateHex << "\n";
    std::string error;
    ::chmod(file.c_str(), 0644);
    EXPECT_FALSE(SandboxStore::open(file, error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;
    ::chmod(file.c_str(), 0600);
    EXPECT_TRUE(SandboxStore::open(file, error)) << error;
    // Rewriting keeps the mode at 0600, so this refusal comes from the contents alone.
    std::ofstream(file) << "not a key\n";
    EXPECT_FALSE(SandboxStore::open(file, error));
    EXPECT_EQ(error.find(key.privateHex), std::string::npos);
    EXPECT_FALSE(SandboxStore::open(std::filesystem::path(dir) / "missing", error));
    // Right length, wrong digits: 64 characters pass the size test and 'g' fails in hexValue.
    EXPECT_FALSE(SandboxStore::fromHex(std::string(64, 'g')));
    std::filesystem::remove_all(dir);
}

// The desktop host buys from the store when the server asks, reports the payload, and sends
// the signed receipt only once the server has checked the payload.
TEST(SandboxStore, TheDesktopHostReportsThePayloadThenTheReceipt) {
    // These singletons outlive a test, so what earlier tests left in them is cleared first.
    HostBridge::instance().clear();
    engine::MainQueue::instance().clear();
    engine::ToastOverlay::instance().clear();
    std::vector<std::string> payloads;
    std::vector<std::pair<std::string, std::string>> finished;
    NativeCallbackHandlers handlers;
    // The handlers hold references to the local vectors, so they are replaced with empty ones
    // before the test returns.
    handlers.sendCheckPayLoad = [&](const std::string& p) { payloads.push_back(p); };
    handlers.sendInAppFinish = [&](const std::string& a, const std::string& b) {
        finished.emplace_back(a, b);
    };
    setNativeCallbackHandlers(handlers);
    const TestKey key;
    {
        DesktopHost desktop;
        desktop.install();
        desktop.setSandboxStore(SandboxStore::fromHex(key.privateHex));

        EXPECT_TRUE(RequestPayloadSuccess());  // nothing bought yet: nothing to finish
        EXPECT_TRUE(BuyItemByJNI("feedface", "cash_30000"));
        engine::MainQueue::instance().drain();
        EXPECT_EQ(payloads, std::vector<std::string>{"feedface"});
        EXPECT_TRUE(finished.empty()) << "the receipt went before the payload was checked";
        EXPECT_TRUE(RequestPayloadSuccess());
        engine::MainQueue::instance().drain();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_TRUE(key.verifies(finished[0].first, finished[0].second));
        EXPECT_EQ(store_receipt::parse(finished[0].first)->payload, "feedface");
        // A second check sends nothing more; the receipt never reaches the record.
        EXPECT_TRUE(RequestPayloadSuccess());
        engine::MainQueue::instance().drain();
        EXPECT_EQ(finished.size(), 1u);
        // Searches each argument of each recorded call for the payload, which is also a field of
        // the receipt's record.
        for (const auto& call : desktop.calls()) {
            for (const auto& arg : call.args) {
                EXPECT_EQ(arg.find("feedface"), std::string::npos) << call.method;
            }
        }
    }
    setNativeCallbackHandlers({});
    engine::ToastOverlay::instance().clear();
    HostBridge::instance().clear();
}

}  // namespace
}  // namespace host
