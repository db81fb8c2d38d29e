/*
 * Reads, saves and forgets the login across two stores, the settings for the ID and protected
 * storage for the password. Each of the three operations first asks one shared optional: while
 * that holds a value, even an empty string, neither store is touched.
 */
#include "app/saved_login.h"

#include <optional>

#include "engine/base/log.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/user_settings.h"

namespace {

// Main thread only, as every caller of this file.
std::optional<std::string>& replayedLoginId() {
    // Created on first use and handed out by reference, so the setter and the three operations
    // work on the same value.
    static std::optional<std::string> id;
    return id;
}

// What a replay's stored password reads as: the recording kept none.
constexpr const char* kReplayPassword = "********";

}  // namespace

void setSavedLoginForReplay(std::optional<std::string> id) {
    replayedLoginId() = std::move(id);
}

SavedLogin readSavedLogin(const std::string& missing) {
    if (const std::optional<std::string>& replayed = replayedLoginId()) {
        if (replayed->empty()) {
            return {missing, missing};
        }
        return {*replayed, kReplayPassword};
    }
    SavedLogin saved;
    saved.id = engine::UserSettings::instance().getStringForKey(kSavedUserIdKey, missing);
    std::optional<std::string> password = engine::SecureStore::instance().load(kSavedPasswordKey);
    saved.password = password ? std::move(*password) : missing;
    return saved;
}

bool saveLogin(const std::string& id, const std::string& password) {
    // Answers as a save that worked, though nothing is written.
    if (replayedLoginId()) {
        return true;
    }
    engine::UserSettings& settings = engine::UserSettings::instance();
    settings.setStringForKey(kSavedUserIdKey, id);
    const bool kept = engine::SecureStore::instance().store(kSavedPasswordKey, password);
    if (!kept) {
        engine::log("LogIn: no protected storage; the password of %s is not saved", id.c_str());
    }
    // A failed flush is only logged: the result speaks for the password alone.
    if (!settings.flush()) {
        engine::log("LogIn: the settings could not be written");
    }
    return kept;
}

void forgetSavedLogin() {
    if (replayedLoginId()) {
        return;
    }
    engine::UserSettings& settings = engine::UserSettings::instance();
    settings.deleteValueForKey(kSavedUserIdKey);
    settings.deleteValueForKey(kSavedPasswordKey);
    // A failure here does not end the logout; the flush below still writes out the removal of the
    // ID.
    if (!engine::SecureStore::instance().erase(kSavedPasswordKey)) {
        engine::log("LogOut: protected storage could not forget the saved password");
    }
    if (!settings.flush()) {
        engine::log("LogOut: the settings could not be written");
    }
}
