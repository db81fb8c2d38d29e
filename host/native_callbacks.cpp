/*
 * Carries calls made on host threads over to the main thread. Each entry point copies its texts
 * into a task and queues it; when the task runs, it fetches the matching reaction under the mutex
 * and calls it with the mutex released. A reaction is chosen when the task runs, so handlers
 * replaced after queuing still take effect.
 */
#include "host/native_callbacks.h"

#include <mutex>
#include <utility>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"

namespace host {
namespace {

// A local static is built on first use, so it is ready even for a call made during static
// initialisation.
std::mutex& handlersMutex() {
    static std::mutex m;
    return m;
}

// Touch the returned struct only while holding handlersMutex().
NativeCallbackHandlers& installedHandlers() {
    static NativeCallbackHandlers handlers;
    return handlers;
}

// A copy of one reaction, taken under the lock so it can run without it (a reaction may
// install new handlers).
template <typename Member>
auto handler(Member NativeCallbackHandlers::*member) {
    // The plain auto return type drops the reference, so the function object is copied before the
    // guard unlocks.
    std::lock_guard lock(handlersMutex());
    return installedHandlers().*member;
}

std::string copyText(const char* text) {
    // Building a std::string from a null pointer is undefined, hence the test.
    return text != nullptr ? std::string(text) : std::string();
}

void notInstalled(const char* callback) {
    engine::log("%s: no reaction installed, ignored", callback);
}

}  // namespace

void setNativeCallbackHandlers(NativeCallbackHandlers handlers) {
    std::lock_guard lock(handlersMutex());
    // Replaces the whole set: a member left empty in the new struct removes that reaction.
    installedHandlers() = std::move(handlers);
}

}  // namespace host

using host::NativeCallbackHandlers;

void cppSendPayloadCheck(const char* payload) {
    // The capture is evaluated on the calling thread, before the task is queued, so the task never
    // holds the host's pointer.
    engine::runOnMainThread([payload = host::copyText(payload)] {
        if (auto react = host::handler(&NativeCallbackHandlers::sendCheckPayLoad)) {
            react(payload);
        } else {
            host::notInstalled("cppSendPayloadCheck");
        }
    });
}

void cppSendInAppFinish(const char* first, const char* second) {
    engine::runOnMainThread([first = host::copyText(first), second = host::copyText(second)] {
        if (auto react = host::handler(&NativeCallbackHandlers::sendInAppFinish)) {
            react(first, second);
        } else {
            host::notInstalled("cppSendInAppFinish");
        }
    });
}

void cppSendImagePath(const char* path) {
    engine::runOnMainThread([path = host::copyText(path)] {
        if (auto react = host::handler(&NativeCallbackHandlers::sendImageFile)) {
            react(path);
        } else {
            host::notInstalled("cppSendImagePath");
        }
    });
}

void cppSelectAvatarImage() {
    engine::runOnMainThread([] {
        if (auto react = host::handler(&NativeCallbackHandlers::sendAvatarPickerDone)) {
            react();
        } else {
            host::notInstalled("cppSelectAvatarImage");
        }
    });
}

// The client's reaction logs the call, once per login.
void cppSendLoginInfo(const char* loginId, const char* password) {
    engine::runOnMainThread(
        [loginId = host::copyText(loginId), password = host::copyText(password)] {
            if (auto react = host::handler(&NativeCallbackHandlers::webDialogLogin)) {
                react(loginId, password);
            } else {
                // Only the callback's name is passed on, which keeps both credentials out of the
                // log.
                host::notInstalled("cppSendLoginInfo");
            }
        });
}
