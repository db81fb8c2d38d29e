/*
 * Saves, reads and deletes secrets under a checked key, either as items in the desktop keyring or
 * as files that only the current user may open. store, load and erase validate the key first, then
 * ask backend(), which probes the session bus on first use and keeps the answer, guarded by the
 * mutex, until one of the testing methods changes it. The work then goes to a service or file
 * helper. These helpers hold no state between calls, and the file ones check the secrets directory
 * again each time. Failure reaches the caller as false or an empty optional.
 */
#include "engine/platform/secure_store.h"

#include <fcntl.h>
#include <libsecret/secret.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/base/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/file_utils.h"

namespace engine {
namespace {

constexpr const char* kSecretsDirName = "secrets";
// fileLoad refuses a larger file before it allocates a buffer: 65536 bytes still load, 65537 do
// not.
constexpr size_t kMaxSecretBytes = 64 * 1024;
// D-Bus calls of the availability probe give up after this long, so start-up never hangs on a
// bus that does not answer.
constexpr int kProbeTimeoutMs = 1500;

// ---- Secret Service -------------------------------------------------------------------------

const SecretSchema* secretSchema() {
    // Static, because callers get a pointer to it. Items are matched by the schema name and the
    // one attribute "key", so changing either would hide secrets saved earlier. The entry with the
    // null name ends the attribute list.
    static const SecretSchema schema = {"org.pelora.Secret",
                                        SECRET_SCHEMA_NONE,
                                        {
                                            {"key", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                        },
                                        0,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr,
                                        nullptr};
    return &schema;
}

// Logs the error's message (never anything the caller stored) and frees it.
void logAndFree(const char* what, GError* error) {
    if (error) {
        log("SecureStore: %s failed: %s", what, error->message);
        g_error_free(error);
    }
}

// Asks the bus daemon one of two questions and tells the replies apart by their type. NameHasOwner
// takes the name and answers "(b)"; ListActivatableNames takes no argument and answers "(as)", a
// list that is searched here. A failed or timed-out call counts as not reachable, and so does a
// reply of another type.
bool nameIsReachable(GDBusConnection* bus, const char* method, const char* name) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        std::string_view(method) == "NameHasOwner" ? g_variant_new("(s)", name) : nullptr, nullptr,
        G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &error);
    if (!reply) {
        g_error_free(error);
        return false;
    }
    bool found = false;
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(b)"))) {
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        found = owned;
    } else if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(as)"))) {
        GVariantIter* iter = nullptr;
        const gchar* entry = nullptr;
        g_variant_get(reply, "(as)", &iter);
        // "&s" lends a pointer into the reply instead of a copy, so entry is not freed here and
        // the reply has to outlive the loop.
        while (!found && g_variant_iter_next(iter, "&s", &entry)) {
            found = std::strcmp(entry, name) == 0;
        }
        g_variant_iter_free(iter);
    }
    g_variant_unref(reply);
    return found;
}

// Storing again under the same key replaces the old item, because schema and attribute match. The
// label is only for display in keyring tools; lookups go by the attribute.
bool serviceStore(const std::string& key, const std::string& secret) {
    GError* error = nullptr;
    const std::string label = "Pelora " + key;
    const gboolean ok =
        secret_password_store_sync(secretSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                   secret.c_str(), nullptr, &error, "key", key.c_str(), nullptr);
    logAndFree("store", error);
    return ok;
}

// libsecret returns null both on an error and when no item matches. Only the error is logged; the
// caller gets an empty optional either way.
std::optional<std::string> serviceLoad(const std::string& key) {
    GError* error = nullptr;
    gchar* found =
        secret_password_lookup_sync(secretSchema(), nullptr, &error, "key", key.c_str(), nullptr);
    logAndFree("lookup", error);
    if (!found) {
        return std::nullopt;
    }
    std::string secret(found);
    secret_password_free(found);  // wipes the copy libsecret made
    return secret;
}

bool serviceErase(const std::string& key) {
    GError* error = nullptr;
    secret_password_clear_sync(secretSchema(), nullptr, &error, "key", key.c_str(), nullptr);
    // Success is judged by the error, since the call also returns FALSE when no item matched. The
    // test has to come before logAndFree, which frees the error.
    const bool failed = error != nullptr;
    logAndFree("clear", error);
    return !failed;  // nothing to clear is not a failure
}

// ---- File backend ---------------------------------------------------------------------------

bool isPrivateToUser(const struct stat& st) {
    // One group or other permission bit is enough to fail: 0600 & 0077 is 0, but 0640 & 0077
    // leaves 0040.
    return st.st_uid == ::geteuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The secrets directory, created 0700 when missing; "" when it exists but is not safe.
std::string secretsDirectory() {
    const std::string dir = FileUtils::instance().getWritablePath() + kSecretsDirName;
    // EEXIST is let through whatever the existing entry is; the checks below decide whether it may
    // be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        log("SecureStore: cannot create %s: %s", dir.c_str(), std::strerror(errno));
        return {};
    }
    struct stat st {};
    // lstat describes the entry itself. stat would follow a symlink and report the directory
    // behind it, so the link would go unnoticed.
    if (::lstat(dir.c_str(), &st) != 0) {
        return {};
    }
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) {
        log("SecureStore: refusing %s: not a plain directory", dir.c_str());
        return {};
    }
    if (!isPrivateToUser(st)) {
        log("SecureStore: refusing %s: open to other users (mode %03o)", dir.c_str(),
            static_cast<unsigned>(st.st_mode & 0777));
        return {};
    }
    return dir + "/";
}

bool fileStore(const std::string& key, const std::string& secret) {
    const std::string dir = secretsDirectory();
    if (dir.empty()) {
        return false;
    }
    const std::string path = dir + key;
    struct stat st {};
    // Only an existing entry that is not a regular file is turned away. When lstat fails, as it
    // does for a new key, the write goes ahead.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        log("SecureStore: refusing %s: not a plain file", path.c_str());
        return false;
    }
    return writeFileAtomically(path, secret, 0600);
}

std::optional<std::string> fileLoad(const std::string& key) {
    const std::string dir = secretsDirectory();
    if (dir.empty()) {
        return std::nullopt;
    }
    const std::string path = dir + key;
    // O_NOFOLLOW makes open fail with ELOOP when the last path component is a symlink, and
    // O_NONBLOCK keeps a FIFO without a writer from blocking before its type is checked. The
    // checks then use fstat on the descriptor, so they describe the very file that is read, even
    // if the path is replaced in the meantime.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP) {
            log("SecureStore: refusing %s: a symlink", path.c_str());
        }
        return std::nullopt;
    }
    std::optional<std::string> secret;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        log("SecureStore: refusing %s: not a plain file", path.c_str());
    } else if (!isPrivateToUser(st)) {
        log("SecureStore: refusing %s: open to other users (mode %03o)", path.c_str(),
            static_cast<unsigned>(st.st_mode & 0777));
    } else if (static_cast<size_t>(st.st_size) > kMaxSecretBytes) {
        log("SecureStore: refusing %s: too large", path.c_str());
    } else {
        std::string bytes(static_cast<size_t>(st.st_size), '\0');
        size_t done = 0;
        // read may deliver fewer bytes than asked for or be interrupted by a signal, so it repeats
        // until the buffer is full. If the file ends early, done stays below the size and the
        // result is empty rather than a cut secret. A file of zero bytes skips the loop and yields
        // an empty string, not an absent secret.
        while (done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (done == bytes.size()) {
            secret = std::move(bytes);
        }
    }
    ::close(fd);
    return secret;
}

bool fileErase(const std::string& key) {
    const std::string dir = secretsDirectory();
    if (dir.empty()) {
        return false;
    }
    const std::string path = dir + key;
    // unlink removes the entry itself, even a symlink, and leaves the link's target alone.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        log("SecureStore: cannot remove %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace

const char* secureBackendName(SecureBackend backend) {
    switch (backend) {
        case SecureBackend::SecretService:
            return "Secret Service";
        case SecureBackend::File:
            return "file";
        case SecureBackend::None:
            break;
    }
    return "none";
}

SecureStore& SecureStore::instance() {
    static SecureStore store;
    return store;
}

// The file backend uses the key as a file name, so a slash, "." and ".." must not get through.
// Dots within a longer name are allowed: "a..b" passes. A key of 128 characters passes, one of 129
// does not.
bool SecureStore::isValidKey(const std::string& key) {
    if (key.empty() || key.size() > 128 || key == "." || key == "..") {
        return false;
    }
    for (const char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

bool SecureStore::fileBackendAllowed() {
    const char* value = std::getenv("PELORA_SECRET_FILE");
    return value && std::string_view(value) == "1";
}

bool SecureStore::secretServiceAvailable() {
    // Without an address GLib would try to start a bus of its own; there is none to find.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) {
        return false;
    }
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        logAndFree("session bus", error);
        return false;
    }
    const char* service = "org.freedesktop.secrets";
    // A running service already owns the name; one not started yet shows up only among the names
    // the bus can start on demand. The second question is asked only when the first says no, so
    // the two calls wait at most 2 x 1500 = 3000 ms.
    const bool available = nameIsReachable(bus, "NameHasOwner", service) ||
                           nameIsReachable(bus, "ListActivatableNames", service);
    g_object_unref(bus);
    return available;
}

// Runs with mutex_ held by backend(), so nothing called from here may call backend() again:
// std::mutex is not recursive.
SecureBackend SecureStore::chooseBackend() {
    if (secretServiceAvailable()) {
        return SecureBackend::SecretService;
    }
    if (fileBackendAllowed()) {
        return SecureBackend::File;
    }
    return SecureBackend::None;
}

SecureBackend SecureStore::backend() {
    std::lock_guard lock(mutex_);
    // chosen_ is kept apart from backend_ because None is a valid result and is remembered too.
    // The lock is held during the probe, so threads arriving meanwhile wait and share one choice.
    if (!chosen_) {
        backend_ = chooseBackend();
        chosen_ = true;
        log("SecureStore: using %s", secureBackendName(backend_));
    }
    return backend_;
}

void SecureStore::setBackendForTesting(SecureBackend backend) {
    std::lock_guard lock(mutex_);
    backend_ = backend;
    chosen_ = true;
}

void SecureStore::resetForTesting() {
    std::lock_guard lock(mutex_);
    chosen_ = false;
    backend_ = SecureBackend::None;
}

bool SecureStore::store(const std::string& key, const std::string& secret) {
    if (!isValidKey(key)) {
        log("SecureStore: invalid key");
        return false;
    }
    // serviceStore passes the secret on as a C string, which ends at the first zero byte: "ab", a
    // zero and "cd" would be saved as "ab". The file backend is held to the same rule.
    if (secret.find('\0') != std::string::npos) {
        log("SecureStore: %s: a secret cannot hold a zero byte", key.c_str());
        return false;
    }
    switch (backend()) {
        case SecureBackend::SecretService:
            return serviceStore(key, secret);
        case SecureBackend::File:
            return fileStore(key, secret);
        case SecureBackend::None:
            break;
    }
    log("SecureStore: no protected storage available; %s not saved", key.c_str());
    return false;
}

// A bad key, no backend, a refused file and a missing secret look the same to the caller: an empty
// optional.
std::optional<std::string> SecureStore::load(const std::string& key) {
    if (!isValidKey(key)) {
        return std::nullopt;
    }
    switch (backend()) {
        case SecureBackend::SecretService:
            return serviceLoad(key);
        case SecureBackend::File:
            return fileLoad(key);
        case SecureBackend::None:
            break;
    }
    return std::nullopt;
}

// The key check comes first, so a bad key returns false without setting off the backend probe.
bool SecureStore::erase(const std::string& key) {
    if (!isValidKey(key)) {
        return false;
    }
    switch (backend()) {
        case SecureBackend::SecretService:
            return serviceErase(key);
        case SecureBackend::File:
            return fileErase(key);
        case SecureBackend::None:
            break;
    }
    return true;
}

}  // namespace engine
