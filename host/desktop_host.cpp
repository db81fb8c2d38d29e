/*
 * Answers the client's calls out to its host by registering one handler per method on the shared
 * bridge. Handlers log the call and add it to a bounded record; some go on to show a toast, open a
 * page or run a sandbox purchase. A purchase takes two calls: the buy request stores a signed
 * receipt and sends the payload for checking, and the later check call releases that receipt. One
 * mutex guards the records, the switches, the store and the waiting receipt, and it is released
 * before the browser, the toast overlay or the client's callbacks are called.
 */
#include "host/desktop_host.h"

#include <functional>

#include "engine/base/log.h"
#include "engine/window/toast_overlay.h"
#include "host/host_bridge.h"
#include "host/host_calls.h"
#include "host/native_callbacks.h"
#include "host/system_browser.h"

namespace host {
namespace {

struct MethodKey {
    const char* className;
    const char* method;
    const char* signature;
};

// Has to list the same class, method and signature triples that install() registers: uninstall()
// walks this table, so a handler missing here would stay on the bridge with a dangling `this`.
constexpr MethodKey kAnsweredMethods[] = {
    {kHostActivityClass, kMakeToast, kSigString},
    {kHostActivityClass, kOpenDownloadPage, kSigString},
    {kHostActivityClass, kOpenWebView, kSigStringIntInt},
    {kHostActivityClass, kInAppBuyItem, kSigStringString},
    {kHostActivityClass, kInAppInit, kSigString},
    {kHostActivityClass, kRequestCheckPayload, kSigNone},
    {kEngineActivityClass, kSetKeepScreenOn, kSigNone},
    {kEngineActivityClass, kSetKeepScreenOff, kSigNone},
};

// The bridge checked the arguments against the signature before calling, so the kinds are
// known here.
const std::string& text(const HostArgs& args, size_t i) {
    // std::get throws std::bad_variant_access on a wrong kind, so the index and type used in a
    // handler must agree with the signature it was registered under.
    return std::get<std::string>(args[i]);
}
int number(const HostArgs& args, size_t i) {
    return std::get<int>(args[i]);
}

// The limit is inclusive: an argument of 512 bytes is kept whole, one of 513 becomes "<513
// bytes>".
std::string kept(const std::string& arg) {
    return arg.size() > DesktopHost::kMaxKeptArgBytes ? recordedSize(arg) : arg;
}

// The caller holds mutex_. Dropping the oldest entry before adding keeps the size at 64 or below:
// the 65th record pushes out the first.
template <typename T>
void keepLast(std::deque<T>& records, T value) {
    if (records.size() >= DesktopHost::kKeptRecords) {
        records.pop_front();
    }
    records.push_back(std::move(value));
}

}  // namespace

std::string recordedSize(std::string_view text) {
    return "<" + std::to_string(text.size()) + " bytes>";
}

// The handlers capture `this`, so they have to leave the bridge before the members they use are
// destroyed.
DesktopHost::~DesktopHost() {
    uninstall();
}

void DesktopHost::install() {
    if (installed_) {
        return;
    }
    auto& bridge = HostBridge::instance();
    bridge.registerStaticMethod(kHostActivityClass, kMakeToast, kSigString,
                                [this](const HostArgs& a) {
                                    engine::log("Toast: %s", text(a, 0).c_str());
                                    engine::ToastOverlay::instance().post(text(a, 0));
                                    recordToast(text(a, 0));
                                });
    bridge.registerStaticMethod(kHostActivityClass, kOpenDownloadPage, kSigString,
                                [this](const HostArgs& a) {
                                    engine::log("Open download page: %s", text(a, 0).c_str());
                                    record(kOpenDownloadPage, {text(a, 0)});
                                    openPage(text(a, 0));
                                });
    bridge.registerStaticMethod(
        kHostActivityClass, kOpenWebView, kSigStringIntInt, [this](const HostArgs& a) {
            engine::log("Open web view: %s (%d x %d)", text(a, 0).c_str(), number(a, 1),
                        number(a, 2));
            record(kOpenWebView,
                   {text(a, 0), std::to_string(number(a, 1)), std::to_string(number(a, 2))});
            openPage(text(a, 0));
        });
    bridge.registerStaticMethod(kHostActivityClass, kInAppBuyItem, kSigStringString,
                                [this](const HostArgs& a) {
                                    engine::log("Store: buy %s", text(a, 1).c_str());
                                    // Argument 0 is the payload, reduced to its size here whatever
                                    // its length; argument 1 is the item name, which record()
                                    // shortens only when it is over the limit.
                                    record(kInAppBuyItem, {recordedSize(text(a, 0)), text(a, 1)});
                                    buyFromSandbox(text(a, 0), text(a, 1));
                                });
    bridge.registerStaticMethod(kHostActivityClass, kInAppInit, kSigString,
                                [this](const HostArgs& a) {
                                    engine::log("Store: initialised");
                                    record(kInAppInit, {text(a, 0)});
                                });
    bridge.registerStaticMethod(kHostActivityClass, kRequestCheckPayload, kSigNone,
                                [this](const HostArgs&) {
                                    engine::log("Store: payload accepted by the server");
                                    record(kRequestCheckPayload, {});
                                    finishSandboxPurchase();
                                });
    bridge.registerStaticMethod(kEngineActivityClass, kSetKeepScreenOn, kSigNone,
                                [this](const HostArgs&) {
                                    engine::log("Keep screen on");
                                    record(kSetKeepScreenOn, {});
                                    // Taken only after record() has returned: record() locks the
                                    // same mutex, which is not recursive, so locking earlier would
                                    // deadlock.
                                    std::lock_guard lock(mutex_);
                                    keepScreenOn_ = true;
                                });
    bridge.registerStaticMethod(kEngineActivityClass, kSetKeepScreenOff, kSigNone,
                                [this](const HostArgs&) {
                                    engine::log("Keep screen off");
                                    record(kSetKeepScreenOff, {});
                                    std::lock_guard lock(mutex_);
                                    keepScreenOn_ = false;
                                });
    installed_ = true;
}

void DesktopHost::uninstall() {
    if (!installed_) {
        return;
    }
    for (const MethodKey& key : kAnsweredMethods) {
        HostBridge::instance().unregisterStaticMethod(key.className, key.method, key.signature);
    }
    installed_ = false;
}

std::vector<std::string> DesktopHost::toasts() const {
    std::lock_guard lock(mutex_);
    return {toasts_.begin(), toasts_.end()};
}

size_t DesktopHost::toastCount() const {
    std::lock_guard lock(mutex_);
    return toastCount_;
}

std::vector<HostCallRecord> DesktopHost::calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

bool DesktopHost::keepScreenOn() const {
    std::lock_guard lock(mutex_);
    return keepScreenOn_;
}

void DesktopHost::setOpensPagesInBrowser(bool opens) {
    std::lock_guard lock(mutex_);
    opensPagesInBrowser_ = opens;
}

// The flag is copied under the lock and the lock released, so starting a browser doesn't hold up
// other users of the records.
void DesktopHost::openPage(const std::string& address) {
    bool opens = false;
    {
        std::lock_guard lock(mutex_);
        opens = opensPagesInBrowser_;
    }
    if (!opens) {
        return;
    }
    if (!openInSystemBrowser(address)) {
        engine::log("Web page not opened: %s", isWebAddress(address) ? "no browser" : "refused");
    }
}

void DesktopHost::setSandboxStore(std::unique_ptr<SandboxStore> store) {
    std::lock_guard lock(mutex_);
    sandboxStore_ = std::move(store);
    // A receipt signed by the previous store is dropped, so a check that arrives after the change
    // doesn't report it.
    receiptAwaitingCheck_.reset();
}

// The store's reports reach the client as the host's callbacks would, on the next frame.
void DesktopHost::buyFromSandbox(const std::string& payload, const std::string& itemName) {
    {
        std::lock_guard lock(mutex_);
        if (!sandboxStore_) {
            return;
        }
        // Overwrites any receipt still waiting, and a failed purchase clears it too. The lock is
        // held during the call so that setSandboxStore() can't destroy the store meanwhile.
        receiptAwaitingCheck_ = sandboxStore_->buy(payload, itemName);
        if (!receiptAwaitingCheck_) {
            engine::log("Store: the sandbox store could not sign the purchase");
            return;
        }
    }
    engine::log("Store: bought %s from the sandbox store", itemName.c_str());
    const std::string confirmation = "Sandbox store: " + itemName + " bought";
    engine::ToastOverlay::instance().post(confirmation);
    recordToast(confirmation);
    // Comes after the receipt is stored, so the check call that follows finds it, and outside the
    // lock, because finishSandboxPurchase() takes it again.
    cppSendPayloadCheck(payload.c_str());
}

void DesktopHost::finishSandboxPurchase() {
    std::optional<SignedReceipt> receipt;
    {
        std::lock_guard lock(mutex_);
        // Swapping with an empty optional takes the receipt out in one step: a repeated check, or
        // one without a purchase, finds nothing and sends nothing.
        receipt.swap(receiptAwaitingCheck_);
    }
    if (receipt) {
        cppSendInAppFinish(receipt->purchase.c_str(), receipt->signature.c_str());
    }
}

// Only the history and its count go; the screen state, the store and a receipt awaiting its check
// stay.
void DesktopHost::clearRecords() {
    std::lock_guard lock(mutex_);
    toasts_.clear();
    toastCount_ = 0;
    calls_.clear();
}

void DesktopHost::record(std::string method, std::vector<std::string> args) {
    for (std::string& arg : args) {
        arg = kept(arg);
    }
    std::lock_guard lock(mutex_);
    keepLast(calls_, HostCallRecord{std::move(method), std::move(args)});
}

// The count keeps rising after old toasts are dropped: after 70 toasts, toasts() returns 64 and
// toastCount() 70. The text is copied into the first list before it is moved into the call record,
// so the order of the two matters.
void DesktopHost::recordToast(const std::string& text) {
    std::string keptText = kept(text);
    std::lock_guard lock(mutex_);
    keepLast(toasts_, keptText);
    ++toastCount_;
    keepLast(calls_, HostCallRecord{kMakeToast, {std::move(keptText)}});
}

}  // namespace host
