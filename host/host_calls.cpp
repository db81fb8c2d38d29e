/*
 * Turns each client out-call into one bridge call with a fixed class, method and signature,
 * packing the C++ arguments into a HostArgs list. The list must follow the signature in number,
 * order and type, because the bridge checks this only at run time and answers a mismatch with
 * false.
 */
#include "host/host_calls.h"

#include "host/host_bridge.h"

namespace {

bool callHost(const char* className, const char* method, const char* signature,
              host::HostArgs args = {}) {
    return host::HostBridge::instance().callStaticVoidMethod(className, method, signature, args);
}

}  // namespace

bool makeToastByJNI(const std::string& text) {
    return callHost(host::kHostActivityClass, host::kMakeToast, host::kSigString, {text});
}

bool LoadWebDownloadViewByJNI(const std::string& address) {
    return callHost(host::kHostActivityClass, host::kOpenDownloadPage, host::kSigString, {address});
}

// The two parts are joined with no separator added, so the suffix must bring its own "?".
bool LoadWebViewByJNI(const std::string& base, const std::string& suffix, int width, int height) {
    return callHost(host::kHostActivityClass, host::kOpenWebView, host::kSigStringIntInt,
                    {base + suffix, width, height});
}

bool BuyItemByJNI(const std::string& payload, const std::string& itemName) {
    return callHost(host::kHostActivityClass, host::kInAppBuyItem, host::kSigStringString,
                    {payload, itemName});
}

bool InitInAppByJNI(const std::string& publicKey) {
    return callHost(host::kHostActivityClass, host::kInAppInit, host::kSigString, {publicKey});
}

bool RequestPayloadSuccess() {
    return callHost(host::kHostActivityClass, host::kRequestCheckPayload, host::kSigNone);
}

// The screen switches are looked up under the engine's class; under the client's class the bridge
// would not find them.
bool jni_setKeepScreenOn() {
    return callHost(host::kEngineActivityClass, host::kSetKeepScreenOn, host::kSigNone);
}

bool jni_setKeepScreenOff() {
    return callHost(host::kEngineActivityClass, host::kSetKeepScreenOff, host::kSigNone);
}
