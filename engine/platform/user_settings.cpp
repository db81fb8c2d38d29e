#include "engine/platform/user_settings.h"

#include <nlohmann/json.hpp>

#include "engine/base/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_utils.h"

namespace engine {
namespace {

using nlohmann::json;

bool isPasswordKey(const std::string& key) {
    return key == UserSettings::kPasswordKey;
}

// JSON holds UTF-8 text only; a value that is not would make every later flush fail.
bool isUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::exception&) {
        return false;
    }
}

}  // namespace

UserSettings& UserSettings::instance() {
    static UserSettings settings;
    return settings;
}

std::string UserSettings::filePath() {
    return FileUtils::instance().getWritablePath() + kFileName;
}

void UserSettings::loadIfNeeded() {
    if (loaded_) {
        return;
    }
    loaded_ = true;
    dirty_ = false;
    values_.clear();
    const std::string path = filePath();
    const auto text =
        fileAccess_.read ? fileAccess_.read(path) : FileUtils::instance().getStringFromFile(path);
    if (!text) {
        return;  // first run: no settings yet
    }
    const json document = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!document.is_object()) {
        log("UserSettings: %s is not a settings file; starting with no settings", path.c_str());
        return;
    }
    for (const auto& [key, value] : document.items()) {
        if (isPasswordKey(key)) {
            // Written by something else; it must not stay in the clear. Dropped at next flush.
            log("UserSettings: dropping %s from the settings file", key.c_str());
            dirty_ = true;
        } else if (value.is_string()) {
            values_[key] = value.get<std::string>();
        } else if (value.is_boolean()) {
            values_[key] = value.get<bool>();
        }
    }
}

std::string UserSettings::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (const auto* text = std::get_if<std::string>(&it->second)) {
        return *text;
    }
    return defaultValue;
}

void UserSettings::setStringForKey(const std::string& key, const std::string& value) {
    if (isPasswordKey(key)) {
        log("UserSettings: %s is not kept in the settings file (use protected storage)",
            key.c_str());
        return;
    }
    if (!isUtf8(key) || !isUtf8(value)) {
        log("UserSettings: %s: only UTF-8 text can be stored", isUtf8(key) ? key.c_str() : "?");
        return;
    }
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    values_[key] = value;
    dirty_ = true;
}

bool UserSettings::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    if (const auto* flag = std::get_if<bool>(&it->second)) {
        return *flag;
    }
    return defaultValue;
}

void UserSettings::setBoolForKey(const std::string& key, bool value) {
    if (isPasswordKey(key)) {
        log("UserSettings: %s is not kept in the settings file (use protected storage)",
            key.c_str());
        return;
    }
    if (!isUtf8(key)) {
        log("UserSettings: only UTF-8 keys can be stored");
        return;
    }
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    values_[key] = value;
    dirty_ = true;
}

bool UserSettings::hasKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    return values_.count(key) != 0;
}

void UserSettings::deleteValueForKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (values_.erase(key) != 0) {
        dirty_ = true;
    }
}

bool UserSettings::flush() {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (!dirty_) {
        return true;
    }
    json document = json::object();
    for (const auto& [key, value] : values_) {
        if (const auto* text = std::get_if<std::string>(&value)) {
            document[key] = *text;
        } else {
            document[key] = std::get<bool>(value);
        }
    }
    std::string contents;
    try {
        contents = document.dump(2) + "\n";
    } catch (const json::exception&) {
        // A value that is not UTF-8 cannot go into JSON; keep the old file rather than lose it.
        log("UserSettings: a value is not UTF-8 text; settings not written");
        return false;
    }
    // The user ID lives here, so the file is the user's alone.
    const bool written = fileAccess_.write ? fileAccess_.write(filePath(), contents)
                                           : writeFileAtomically(filePath(), contents, 0600);
    if (!written) {
        return false;
    }
    dirty_ = false;
    return true;
}

void UserSettings::reloadForTesting() {
    std::lock_guard lock(mutex_);
    loaded_ = false;
    dirty_ = false;
    values_.clear();
}

void UserSettings::setFileAccessForTesting(FileAccess access) {
    std::lock_guard lock(mutex_);
    fileAccess_ = std::move(access);
}

}  // namespace engine
