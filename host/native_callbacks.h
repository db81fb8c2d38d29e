#pragma once
// The host's calls into the client. They arrive on host threads: each copies its texts at once
// (the caller may free them as soon as the call returns) and hands the client's reaction to
// the main thread, where reactions run in arrival order on the next frame.
//
// The reactions belong to the main controller, which installs them at start. A callback whose
// reaction is not installed (when its task runs) is logged and otherwise ignored.

#include <functional>
#include <string>

namespace host {

struct NativeCallbackHandlers {
    // The store reported a purchase payload: send it to the server for checking.
    std::function<void(const std::string& payload)> sendCheckPayLoad;
    // The store finished a purchase: send its two texts to the server, in order.
    std::function<void(const std::string& first, const std::string& second)> sendInAppFinish;
    // The host prepared a picture file: upload it.
    std::function<void(const std::string& path)> sendImageFile;
    // The avatar picker closed: tell the server.
    std::function<void()> sendAvatarPickerDone;
    // The web login dialog returned credentials: disable input and log on with them.
    std::function<void(const std::string& loginId, const std::string& password)> webDialogLogin;
};

// Installs the reactions (replacing any earlier ones); an empty struct removes them all.
void setNativeCallbackHandlers(NativeCallbackHandlers handlers);

}  // namespace host

// The entry points, as the host classes declare them. A null text counts as empty.
void cppSendPayloadCheck(const char* payload);
void cppSendInAppFinish(const char* first, const char* second);
void cppSendImagePath(const char* path);
void cppSelectAvatarImage();
// Declared by the host web-dialog class. The password is never logged.
void cppSendLoginInfo(const char* loginId, const char* password);
