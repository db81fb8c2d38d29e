/*
 * Replaces a file's contents through a temporary file that is written, synced and closed before it
 * is renamed over the target. A failure before the rename removes the temporary; after it, the
 * directory is synced so that the new name also survives a crash.
 */
#include "engine/platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "engine/base/log.h"

namespace engine {
namespace {

// The process id keeps processes apart, and the atomic counter keeps threads and repeated calls
// within one process apart.
std::string temporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// A write may take fewer bytes than offered, so the rest is offered again; an interrupted call is
// simply repeated.
bool writeAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

void syncDirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The slash is kept so that "/a" yields "/" and not an empty name.
    const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents, mode_t mode) {
    const std::string temporary = temporaryNameFor(path);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        log("cannot create %s: %s", temporary.c_str(), std::strerror(errno));
        return false;
    }
    // The umask may have narrowed the mode; it must not have widened it, but make it exact.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, contents) && ::fsync(fd) == 0;
    // Saved now because close may change errno.
    const int savedErrno = errno;
    // Close stands first so that it runs even after an earlier failure.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        log("cannot write %s: %s", temporary.c_str(), std::strerror(savedErrno));
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        log("cannot replace %s: %s", path.c_str(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    syncDirectoryOf(path);
    return true;
}

}  // namespace engine
