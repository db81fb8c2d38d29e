#pragma once
// The host on Linux desktop and headless runs: answers every out-call of the client through the
// host bridge. Toasts are logged ("Toast: %s"), kept (tests read them) and posted to the
// toast overlay, which a window draws above the scene;
// pages, the store and the screen switch are logged and recorded. The purchase payload stays
// out of the log: it vouches for a purchase.

#include <mutex>
#include <string>
#include <vector>

namespace host {

struct HostCallRecord {
    std::string method;             // the host method name, e.g. "openWebView"
    std::vector<std::string> args;  // the arguments as text, in order
};

class DesktopHost {
public:
    DesktopHost() = default;
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Registers a handler for every out-call on HostBridge::instance(); uninstall() (or the
    // destructor) removes them again, so calls after it do nothing.
    void install();
    void uninstall();

    std::vector<std::string> toasts() const;
    // Every call the host answered, toasts included, in order.
    std::vector<HostCallRecord> calls() const;
    bool keepScreenOn() const;
    void clearRecords();

private:
    void record(std::string method, std::vector<std::string> args);

    mutable std::mutex mutex_;
    std::vector<std::string> toasts_;
    std::vector<HostCallRecord> calls_;
    bool keepScreenOn_ = false;
    bool installed_ = false;
};

}  // namespace host
