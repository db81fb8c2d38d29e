/*
 * Turns resource names into paths of existing files, reads those files whole, and finds and
 * creates the user's writable directory. A relative name is checked first, then expanded into
 * candidates from the resource roots and search paths, and the first candidate that is a regular
 * file wins. One mutex guards the roots, the search paths and the writable path. It is not
 * recursive, so a method holding it must not call another that takes it; lookups hold it only
 * while building the candidate list, not during disk access.
 */
#include "engine/platform/file_utils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"

namespace engine {
namespace {

// An unset variable and one set to nothing both come back as an empty string, so callers treat
// them alike.
std::string envOr(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// The whole file in block reads: a screen reads its layouts every time it is built, and a
// character at a time through a stream iterator made that the larger part of building it.
template <class Bytes>
std::optional<Bytes> readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Bytes data;
    char buffer[64 * 1024];
    // The last, short block makes read() fail, yet its bytes are in the buffer, so gcount() must
    // be tested as well or the tail would be lost. A file of 150,000 bytes arrives as 65,536,
    // 65,536 and 18,928. An empty file gives an empty value, not nullopt.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        data.insert(data.end(), buffer, buffer + in.gcount());
    }
    // Reaching the end also sets the fail bit, so only bad() tells a real read error from a normal
    // finish.
    if (in.bad()) {
        return std::nullopt;
    }
    return data;
}

std::vector<std::string> splitColonList(const std::string& list) {
    std::vector<std::string> parts;
    std::stringstream in(list);
    std::string part;
    while (std::getline(in, part, ':')) {
        // Empty entries are dropped: "a::b" gives a and b. An empty root would otherwise make
        // joinPath return the bare name, looked up in the working directory.
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

// The first source that applies is used alone; the variable's list replaces the other roots
// instead of adding to them.
std::vector<std::string> defaultRoots() {
    const std::string fromEnv = envOr("PELORA_RESOURCES");
    if (!fromEnv.empty()) {
        return splitColonList(fromEnv);
    }
    if (std::string installed = installedResourceRoot(); !installed.empty()) {
        return {installed};
    }
    return {PELORA_RESOURCE_DIR, PELORA_GENERATED_RESOURCE_DIR};
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) {
        return name;
    }
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts, while a directory does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string withTrailingSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir.push_back('/');
    }
    return dir;
}

// Creates every missing directory of the path with mode 0700.
bool makeDirectories(const std::string& path) {
    std::string partial;
    // The loop runs one step past the end so that the last component is made without needing a
    // trailing slash. For "/a/b" it skips the empty prefix, then makes "/a" and "/a/b".
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
        if (i < path.size()) {
            partial.push_back(path[i]);
        }
    }
    // EEXIST is accepted above even when the existing entry is a file, so this final check decides
    // whether the path really is a directory.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Tries the explicit directory, then the XDG one, then the home directory. The explicit value is
// taken as it stands, with no "pelora" added.
std::string userDirFromEnvironment() {
    std::string explicitDir = envOr("PELORA_USER_DIR");
    if (!explicitDir.empty()) {
        return explicitDir;
    }
    const std::string xdg = envOr("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg.front() == '/') {  // relative values are to be ignored
        return joinPath(xdg, "pelora");
    }
    std::string home = envOr("HOME");
    if (home.empty()) {
        // Not a guessable name in /tmp, which another user could have created first.
        const struct passwd* entry = ::getpwuid(::getuid());
        home = entry && entry->pw_dir ? entry->pw_dir : ".";
    }
    return joinPath(home, ".config/pelora");
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

std::string installedResourceRoot(const std::string& executable) {
    std::error_code error;
    std::filesystem::path exe = executable;
    if (exe.empty()) {
        // The link names the real executable, so starting the client through a symbolic link
        // elsewhere still finds its tree.
        exe = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            return {};
        }
    }
    if (exe.parent_path().filename() != "bin") {
        return {};
    }
    // Two steps up from the executable gives the prefix: /opt/x/bin/pelora leads to
    // /opt/x/share/pelora/resources.
    const std::filesystem::path root =
        exe.parent_path().parent_path() / "share" / "pelora" / "resources";
    // The settings file marks a real resource tree; a bin directory alone is not enough. With the
    // error code passed, a failed check gives false instead of throwing.
    if (!std::filesystem::is_regular_file(root / "editions.json", error)) {
        return {};
    }
    return root.string();
}

// The environment is read when the singleton is first used; later changes to it do not move the
// roots until resetForTesting().
FileUtils::FileUtils() : roots_(defaultRoots()) {}

// Replaces the whole list, keeping the given order as the search order. A refused directory is
// logged and skipped, and the rest still apply.
void FileUtils::setSearchPaths(std::vector<std::string> dirs) {
    std::lock_guard lock(mutex_);
    searchPaths_.clear();
    for (auto& dir : dirs) {
        if (!isSafeRelativeName(dir)) {
            log("FileUtils: search path refused: %s", dir.c_str());
            continue;
        }
        searchPaths_.push_back(std::move(dir));
    }
}

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    if (!isSafeRelativeName(dir)) {
        log("FileUtils: search path refused: %s", dir.c_str());
        return;
    }
    std::lock_guard lock(mutex_);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), dir);
    } else {
        searchPaths_.push_back(dir);
    }
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard lock(mutex_);
    return searchPaths_;
}

void FileUtils::setResourceRoots(std::vector<std::string> roots) {
    std::lock_guard lock(mutex_);
    roots_ = std::move(roots);
}

std::vector<std::string> FileUtils::getResourceRoots() const {
    std::lock_guard lock(mutex_);
    return roots_;
}

bool FileUtils::isSafeRelativeName(const std::string& name) {
    // A std::string can hold a NUL, but the system calls stop at it, so the name checked would
    // differ from the name opened.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) {
        return false;
    }
    std::stringstream in(name);
    std::string segment;
    while (std::getline(in, segment, '/')) {
        // Only a whole ".." segment is refused: "a/../b" fails, while "a..b" passes.
        if (segment == "..") {
            return false;
        }
    }
    return true;
}

// Root order outranks edition order. With roots R1 and R2 and search path D, the result is
// R1/D/name, R1/name, R2/D/name, R2/name, so a plain file in R1 hides an edition's file in R2.
// Takes the lock itself, so callers must not hold it.
std::vector<std::string> FileUtils::candidatePaths(const std::string& name) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> candidates;
    for (const auto& root : roots_) {
        for (const auto& dir : searchPaths_) {
            candidates.push_back(joinPath(joinPath(root, dir), name));
        }
        candidates.push_back(joinPath(root, name));
    }
    return candidates;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    // Absolute names skip the roots and the name check, but must still be an existing regular
    // file.
    if (!name.empty() && name.front() == '/') {
        return isRegularFile(name) ? name : std::string();
    }
    if (!isSafeRelativeName(name)) {
        return {};
    }
    for (const auto& candidate : candidatePaths(name)) {
        if (isRegularFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    return path.empty() ? std::nullopt : readWholeFile<std::vector<uint8_t>>(path);
}

std::optional<std::string> FileUtils::getStringFromFile(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    return path.empty() ? std::nullopt : readWholeFile<std::string>(path);
}

// The result is worked out once and cached until a testing call clears it. If the directory cannot
// be made, that is logged and the path is still cached and returned, so the result alone does not
// show the failure.
std::string FileUtils::getWritablePath() {
    std::lock_guard lock(mutex_);
    if (!writablePath_.empty()) {
        return writablePath_;
    }
    const std::string dir =
        writableOverride_.empty() ? userDirFromEnvironment() : writableOverride_;
    if (!makeDirectories(dir)) {
        log("FileUtils: cannot create the user directory %s: %s", dir.c_str(),
            std::strerror(errno));
    }
    writablePath_ = withTrailingSlash(dir);
    return writablePath_;
}

void FileUtils::setWritablePathForTesting(const std::string& dir) {
    std::lock_guard lock(mutex_);
    writableOverride_ = dir;
    // Without dropping the cached path, the next getWritablePath() would go on returning the old
    // directory.
    writablePath_.clear();
}

void FileUtils::resetForTesting() {
    std::lock_guard lock(mutex_);
    searchPaths_.clear();
    // Reads the environment afresh, so a test that changed the resource variable sees it take
    // effect here.
    roots_ = defaultRoots();
    writableOverride_.clear();
    writablePath_.clear();
}

}  // namespace engine
