#pragma once
// The client's calls out to the host. Each goes through the host bridge by class, method name
// and signature; when the host has no such method the call does nothing. Texts are UTF-8
// (server text is converted with StrConv::a2u first). Each returns whether the host took it.

#include <string>

namespace host {

// The host classes. The names are ours; the desktop host registers under the same ones.
inline constexpr const char* kHostActivityClass = "org/pelora/client/PeloraActivity";
inline constexpr const char* kEngineActivityClass = "org/pelora/engine/EngineActivity";
inline constexpr const char* kWebLoginDialogClass = "org/pelora/client/WebLoginDialog";

// Method names and signatures of the out-calls.
inline constexpr const char* kMakeToast = "makeToast";
inline constexpr const char* kOpenDownloadPage = "openDownloadPage";
inline constexpr const char* kOpenWebView = "openWebView";
inline constexpr const char* kInAppBuyItem = "InAppBuyItem";
inline constexpr const char* kInAppInit = "InAppInit";
inline constexpr const char* kRequestCheckPayload = "RequestCheckPayload";
inline constexpr const char* kSetKeepScreenOn = "setKeepScreenOn";
inline constexpr const char* kSetKeepScreenOff = "setKeepScreenOff";

inline constexpr const char* kSigString = "(Ljava/lang/String;)V";
inline constexpr const char* kSigStringIntInt = "(Ljava/lang/String;II)V";
inline constexpr const char* kSigStringString = "(Ljava/lang/String;Ljava/lang/String;)V";
inline constexpr const char* kSigNone = "()V";

}  // namespace host

// A short notice shown by the host.
bool makeToastByJNI(const std::string& text);
// Opens the application's download page.
bool LoadWebDownloadViewByJNI(const std::string& address);
// Opens a host web view on base + suffix, `width` x `height` pixels.
bool LoadWebViewByJNI(const std::string& base, const std::string& suffix, int width, int height);
// Starts a store purchase of `itemName`, carrying the server's payload.
bool BuyItemByJNI(const std::string& payload, const std::string& itemName);
// Initialises the store with the store's public key (sent by the server).
bool InitInAppByJNI(const std::string& publicKey);
// Tells the host that the server accepted the purchase payload.
bool RequestPayloadSuccess();
// Keep the screen on while the client is in front, and let it sleep when it leaves.
bool jni_setKeepScreenOn();
bool jni_setKeepScreenOff();
