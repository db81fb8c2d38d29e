#pragma once
// Protected storage for secrets (the saved password). Two backends:
//
// - The Secret Service (the desktop keyring) through libsecret, used when a session bus is
//   present and the service answers.
// - A file per secret, "secrets/<key>" under the user directory: the directory is 0700, the
//   file 0600, written atomically and read without following symlinks; a file or directory
//   that is a symlink or open to group/others is refused. Its only protection is the file
//   mode, so it is used only when the user opts in: the environment variable
//   PELORA_SECRET_FILE=1.
//
// With neither backend available, store() fails and load() finds nothing. A secret never
// reaches the log or the stored settings.

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace engine {

enum class SecureBackend {
    None,           // nothing available: store fails, load finds nothing
    SecretService,  // the desktop keyring (libsecret)
    File,           // 0600 file in a 0700 directory (opt-in)
};

const char* secureBackendName(SecureBackend backend);

class SecureStore {
public:
    static SecureStore& instance();

    // Keys are short names ("PeloraUserPWD"): letters, digits, '.', '_', '-'; others are refused.
    bool store(const std::string& key, const std::string& secret);
    std::optional<std::string> load(const std::string& key);
    // True when the key is gone afterwards (also when it was never there).
    bool erase(const std::string& key);

    // The backend in use; chosen on first use: Secret Service if it answers, else the file
    // when opted in, else None.
    SecureBackend backend();
    // Tests (and tools) choose the backend explicitly.
    void setBackendForTesting(SecureBackend backend);
    // Forget the chosen backend; the next call chooses again.
    void resetForTesting();

    // Whether the Secret Service answers on the session bus (short timeout, never hangs).
    static bool secretServiceAvailable();
    // Whether the user allowed the file backend (PELORA_SECRET_FILE=1).
    static bool fileBackendAllowed();
    static bool isValidKey(const std::string& key);

private:
    SecureStore() = default;
    SecureBackend chooseBackend();

    std::mutex mutex_;  // guards the choice only; backend calls run outside it
    bool chosen_ = false;
    SecureBackend backend_ = SecureBackend::None;
};

}  // namespace engine
