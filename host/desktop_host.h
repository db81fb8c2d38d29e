#pragma once
// The host on Linux desktop and headless runs: answers every out-call of the client through the
// host bridge. Toasts are logged ("Toast: %s"), recorded (tests read them) and posted to the
// toast overlay, which a window draws above the scene;
// pages, the store and the screen switch are logged and recorded. The purchase payload stays
// out of the log and out of the record: it vouches for a purchase, so only its size is kept.
//
// The server decides how many toasts and store calls a client makes, so the record is bounded:
// only the last kKeptRecords of each are kept, and an argument longer than kMaxKeptArgBytes
// (an in-app key can be 20 KB) is kept as its size alone.
//
// With a sandbox store (a window's run of `./dev run`), a purchase the server asks for is
// bought from it at once, confirmed with a toast in the window, and reported back like a store
// would: the payload first, then, once the server has checked it, the signed receipt. Only the
// latest purchase waits for its check.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/sandbox_store.h"

namespace host {

struct HostCallRecord {
    std::string method;             // the host method name, e.g. "openWebView"
    std::vector<std::string> args;  // the arguments as text, in order
};

// How a payload or an over-long argument appears in the record: "<N bytes>".
std::string recordedSize(std::string_view text);

class DesktopHost {
public:
    static constexpr size_t kKeptRecords = 64;
    static constexpr size_t kMaxKeptArgBytes = 512;

    DesktopHost() = default;
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Registers a handler for every out-call on HostBridge::instance(); uninstall() (or the
    // destructor) removes them again, so calls after it do nothing.
    void install();
    void uninstall();

    // The last kKeptRecords toasts, oldest first.
    std::vector<std::string> toasts() const;
    // Toasts since the last clearRecords(), including those no longer kept.
    size_t toastCount() const;
    // The last kKeptRecords calls the host answered, toasts included, oldest first.
    std::vector<HostCallRecord> calls() const;
    bool keepScreenOn() const;
    // With a window: web pages (notices, the download page) open in the system browser. Off
    // by default (headless runs and tests), where they are only logged and recorded.
    void setOpensPagesInBrowser(bool opens);
    // Purchases go to `store` from now on (null: logged and recorded only, as by default).
    void setSandboxStore(std::unique_ptr<SandboxStore> store);
    void clearRecords();

private:
    void record(std::string method, std::vector<std::string> args);
    void recordToast(const std::string& text);
    void openPage(const std::string& address);
    void buyFromSandbox(const std::string& payload, const std::string& itemName);
    void finishSandboxPurchase();

    mutable std::mutex mutex_;
    std::deque<std::string> toasts_;
    size_t toastCount_ = 0;
    std::deque<HostCallRecord> calls_;
    bool keepScreenOn_ = false;
    bool opensPagesInBrowser_ = false;
    bool installed_ = false;
    std::unique_ptr<SandboxStore> sandboxStore_;
    std::optional<SignedReceipt> receiptAwaitingCheck_;
};

}  // namespace host
