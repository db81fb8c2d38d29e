#pragma once
// The client's stored settings: strings and booleans by key, kept as JSON in "settings.json"
// in the user directory. Loaded on first use; flush() writes the file atomically (a temporary
// file renamed over the old one), so a crash leaves either the old or the new settings.
//
// The saved password never goes here: setStringForKey("PeloraUserPWD", ...) is refused and
// logged (without the value). The password belongs in SecureStore.

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class UserSettings {
public:
    static UserSettings& instance();

    static constexpr const char* kPasswordKey = "PeloraUserPWD";
    static constexpr const char* kFileName = "settings.json";

    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    void setStringForKey(const std::string& key, const std::string& value);
    // A stored string is not a boolean: the default comes back.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    void setBoolForKey(const std::string& key, bool value);
    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);
    // Writes the file when anything changed since the last load or flush; false on failure.
    bool flush();

    // The file's full path (in FileUtils' writable path).
    std::string filePath();

    // Forgets everything in memory; the next call reads the file again (a restart).
    void reloadForTesting();

    // How the file is read and written; an empty function means the real file (the default).
    // The fuzz target keeps the file in memory: it tests what is in the file, and a million
    // atomic replacements of a real one would only test the disk.
    struct FileAccess {
        std::function<std::optional<std::string>(const std::string& path)> read;
        std::function<bool(const std::string& path, const std::string& contents)> write;
    };
    void setFileAccessForTesting(FileAccess access);

private:
    using Value = std::variant<std::string, bool>;
    void loadIfNeeded();

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::map<std::string, Value> values_;
    FileAccess fileAccess_;
};

}  // namespace engine
