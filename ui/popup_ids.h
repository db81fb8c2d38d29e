#pragma once
// The popup dialogs by id (the index into the popup manager's slots) and the order in which
// they draw among the manager's children.

namespace popup {

inline constexpr int kLogIn = 0;
inline constexpr int kExitGame = 1;
inline constexpr int kOption = 2;
inline constexpr int kEnterSecretRoom = 3;
inline constexpr int kSafe = 4;
inline constexpr int kShop = 5;
inline constexpr int kSendPresent = 6;
inline constexpr int kMailBox = 7;
inline constexpr int kDepositMoney = 8;
inline constexpr int kMemberJoin = 9;
inline constexpr int kGameInfo = 10;
inline constexpr int kChatBox = 11;
inline constexpr int kMakeRoom = 12;
inline constexpr int kWebView = 13;
inline constexpr int kMessageBox = 14;
inline constexpr int kGameTip = 15;
inline constexpr int kWarning = 16;

inline constexpr int kCount = 17;

constexpr bool isValidId(int id) {
    return id >= 0 && id < kCount;
}

// The exit confirmation draws above the message box, the message box above every other dialog;
// the chat box, open beside the screen most of the time, below every dialog that opens over it.
constexpr int zOrderOf(int id) {
    switch (id) {
        case kExitGame:
            return 2;
        case kMessageBox:
            return 1;
        case kChatBox:
            return -1;
        default:
            return 0;
    }
}

}  // namespace popup
