#pragma once
// Where the client finds its files. Resources live under one or more roots: the roots listed in
// $PELORA_RESOURCES; else, for an installed client (<prefix>/bin/pelora), the one tree
// <prefix>/share/pelora/resources; else the source tree's resources/ and the placeholder art
// generated at build time. An edition adds its directory as a search path; a
// relative name is looked up as <root>/<edition dir>/<name> for each search path (most recently
// added first), then as <root>/<name>, root by root.
//
// Relative names may not leave their root: a name with a ".." segment, an absolute name or an
// empty name is never resolved. An absolute path given directly is used as it is.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// <prefix>/share/pelora/resources for an executable <prefix>/bin/NAME (the running one when
// empty), when it holds the edition settings; "" otherwise (a run from the build tree).
std::string installedResourceRoot(const std::string& executable = "");

class FileUtils {
public:
    static FileUtils& instance();

    // Edition directories ("Marovia"), searched before the root of each resource tree.
    void setSearchPaths(std::vector<std::string> dirs);
    // Adds one edition directory; front = true searches it before the ones already added.
    void addSearchPath(const std::string& dir, bool front = true);
    std::vector<std::string> getSearchPaths() const;

    // Resource roots, searched in order. Defaults: $PELORA_RESOURCES (colon-separated) if set,
    // else the installed tree (installedResourceRoot), else the source tree's resources/ then
    // the generated placeholder art.
    void setResourceRoots(std::vector<std::string> roots);
    std::vector<std::string> getResourceRoots() const;

    // The full path of an existing regular file, or "" when it is not found or the name is
    // refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file; nothing when it is missing or unreadable.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& name) const;
    std::optional<std::string> getStringFromFile(const std::string& name) const;

    // The user's writable directory, with a trailing '/': $PELORA_USER_DIR if set, else
    // $XDG_CONFIG_HOME/pelora, else ~/.config/pelora. Created with mode 0700 on first use.
    std::string getWritablePath();
    // Tests point the user directory somewhere else ("" goes back to the environment rule).
    void setWritablePathForTesting(const std::string& dir);

    // Back to the defaults: no search paths, default roots, writable path from the environment.
    void resetForTesting();

    // True when a relative resource name stays inside its root.
    static bool isSafeRelativeName(const std::string& name);

private:
    FileUtils();
    std::vector<std::string> candidatePaths(const std::string& name) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::vector<std::string> roots_;
    std::string writableOverride_;
    std::string writablePath_;
};

}  // namespace engine
