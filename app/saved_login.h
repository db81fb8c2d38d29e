#pragma once
// The saved login: the ID in the stored settings ("PeloraUserID"), the password in protected
// storage only (engine::SecureStore, under "PeloraUserPWD"). Neither the password nor anything
// derived from it is ever logged.

#include <optional>
#include <string>

inline constexpr const char* kSavedUserIdKey = "PeloraUserID";
inline constexpr const char* kSavedPasswordKey = "PeloraUserPWD";
// What the loading screen reads for a value that was never saved.
inline constexpr const char* kSavedLoginUndefined = "UnDefined";

struct SavedLogin {
    std::string id;
    std::string password;
};

// Both values, each `missing` when it is not saved (or protected storage cannot be read).
SavedLogin readSavedLogin(const std::string& missing);

// Saves the ID in the settings and the password in protected storage, then flushes the
// settings. False when the password could not be kept (no protected storage); the ID is saved
// all the same.
bool saveLogin(const std::string& id, const std::string& password);

// Logout: removes the saved ID from the settings and the password from protected storage (and
// from the settings, where nothing should be but an older build may have left it), then
// flushes the settings. Every other stored setting stays.
void forgetSavedLogin();

// A replay plays a recorded session without the player's own login: while an ID is set here,
// readSavedLogin answers with it (and a stand-in password; an empty ID: no saved login), and
// saveLogin and forgetSavedLogin keep nothing. Nothing: the stored login again.
void setSavedLoginForReplay(std::optional<std::string> id);
