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

// JSON holds UTF-8 text only; a value that is not would make every later flush fail. Well-formed
// UTF-8 as the JSON writer takes it: no overlong forms, no surrogates, nothing above U+10FFFF,
// no sequence cut short. (Asking the writer itself costs a thrown exception per refusal.)
bool isUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80) {
            continue;
        }
        int more = 0;
        unsigned char low = 0x80;  // the range of the first continuation byte
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // E0: no overlong forms
            high = lead == 0xED ? 0x9F : 0xBF;  // ED: no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            low = lead == 0xF0 ? 0x90 : 0x80;   // F0: no overlong forms
            high = lead == 0xF4 ? 0x8F : 0xBF;  // F4: nothing above U+10FFFF
        } else {
            return false;  // a continuation byte, C0/C1 (overlong) or F5..FF
        }
        if (end - p < more || *p < low || *p > high) {
            return false;
        }
        for (int i = 1; i < more; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF) {
                return false;
            }
        }
        p += more;
    }
    return true;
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
