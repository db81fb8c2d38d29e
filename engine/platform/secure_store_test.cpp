/*
 * Exercises the secret store in three settings: the file backend inside a temporary directory, the
 * choice of a backend from environment variables, and a real keyring on a private session bus. The
 * fixtures redirect the process-wide singletons to the temporary directory in SetUp and put them
 * back in TearDown, so tests must go through them before touching the file backend. The keyring
 * test starts its own executable a second time and judges that run by its printed output. Several
 * tests also capture the log to check that the secret does not show up there.
 */
#include "engine/platform/secure_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/testing/log_capture.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/platform/user_settings.h"

namespace engine {
namespace {

// secretFile() spells this name out again, so the two have to change together.
constexpr const char* kKey = "PeloraUserPWD";
// Unusual enough that finding it in a log, a settings file or captured output can only mean a
// leak.
constexpr const char* kSecret = "s3cr3t-pass-Z9";

using engine::testing::LogCapture;

// Pins the file backend, so these tests run the same whether or not the machine has a keyring. The
// writable path is switched before the settings reload, so the reload already happens with the
// temporary path in place.
class SecureFileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::instance().resetForTesting();
        FileUtils::instance().setWritablePathForTesting(dir.path());
        UserSettings::instance().reloadForTesting();
        store().setBackendForTesting(SecureBackend::File);
    }
    void TearDown() override {
        store().resetForTesting();
        UserSettings::instance().reloadForTesting();
        FileUtils::instance().resetForTesting();
    }
    static SecureStore& store() { return SecureStore::instance(); }
    std::string secretsDir() const { return dir / "secrets"; }
    std::string secretFile() const { return dir / "secrets/PeloraUserPWD"; }

    // As a member it is created before SetUp and removed only after TearDown, so the directory
    // exists for as long as the singletons point at it.
    TestTempDir dir;
};

TEST_F(SecureFileStoreTest, StoresLoadsReplacesAndErases) {
    LogCapture log;
    ASSERT_TRUE(store().store(kKey, kSecret));
    EXPECT_EQ(store().load(kKey), kSecret);
    EXPECT_EQ(TestTempDir::modeOf(secretsDir()), 0700u);
    EXPECT_EQ(TestTempDir::modeOf(secretFile()), 0600u);

    ASSERT_TRUE(store().store(kKey, "second"));
    EXPECT_EQ(store().load(kKey), "second");
    // Written whole through a temporary that does not stay behind.
    for (const auto& entry : std::filesystem::directory_iterator(secretsDir())) {
        EXPECT_EQ(entry.path().filename(), kKey);
    }

    EXPECT_TRUE(store().erase(kKey));
    EXPECT_FALSE(store().load(kKey).has_value());
    // The second erase meets ENOENT in unlink, which fileErase treats as success.
    EXPECT_TRUE(store().erase(kKey)) << "erasing what is not there is not a failure";
    EXPECT_FALSE(log.mentions(kSecret));
}

// "player_01" is the control value: finding it proves that flush wrote the file, so the missing
// secret is not just the result of a missing or empty file.
TEST_F(SecureFileStoreTest, TheSecretNeverReachesTheSettingsFile) {
    UserSettings::instance().setStringForKey("PeloraUserID", "player_01");
    UserSettings::instance().setStringForKey(kKey, kSecret);  // refused
    ASSERT_TRUE(store().store(kKey, kSecret));
    ASSERT_TRUE(UserSettings::instance().flush());
    const std::string settings = TestTempDir::read(dir / "settings.json");
    EXPECT_NE(settings.find("player_01"), std::string::npos);
    EXPECT_EQ(settings.find(kSecret), std::string::npos);
}

// Each case starts from a secret that was stored properly, spoils one property and expects load to
// refuse. The tamper lambdas capture nothing, which is what lets them convert to plain function
// pointers; the paths they need come in as arguments.
TEST_F(SecureFileStoreTest, RefusesFilesAndFoldersOthersCouldReadOrRedirect) {
    struct Case {
        const char* what;
        void (*tamper)(const std::string& dir, const std::string& file, const std::string& other);
    };
    const Case cases[] = {
        {"file readable by others", [](const std::string&, const std::string& file,
                                       const std::string&) { ::chmod(file.c_str(), 0644); }},
        {"file readable by the group", [](const std::string&, const std::string& file,
                                          const std::string&) { ::chmod(file.c_str(), 0640); }},
        {"directory open to others", [](const std::string& dir, const std::string&,
                                        const std::string&) { ::chmod(dir.c_str(), 0755); }},
        {"file is a symlink",
         [](const std::string&, const std::string& file, const std::string& other) {
             std::filesystem::remove(file);
             std::filesystem::create_symlink(other, file);
         }},
        {"directory is a symlink",
         [](const std::string& dir, const std::string&, const std::string& other) {
             // The moved directory keeps its mode 0700 and its good file, so the symlink is the
             // only reason left for a refusal.
             const std::string real = dir + ".real";
             std::filesystem::rename(dir, real);
             std::filesystem::create_symlink(real, dir);
             (void)other;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left behind. remove_all on a symlink deletes only the
        // link, so the ".real" directory behind it needs its own call.
        std::filesystem::remove_all(secretsDir());
        std::filesystem::remove_all(secretsDir() + ".real");
        ASSERT_TRUE(store().store(kKey, kSecret));
        // Given mode 0600 below, so that in the symlink case the refusal must come from the link
        // and not from the target's permissions.
        const std::string other = dir.write("other_secret", "planted");
        ::chmod(other.c_str(), 0600);
        LogCapture log;
        c.tamper(secretsDir(), secretFile(), other);
        EXPECT_FALSE(store().load(kKey).has_value());
        EXPECT_FALSE(log.mentions(kSecret));
        EXPECT_FALSE(log.mentions("planted"));
    }
}

// Checks the write side in two steps: first a good directory with a symlink in place of the file,
// then no symlink but a directory open to everyone. The mode is set with chmod because
// create_directories leaves it to the umask.
TEST_F(SecureFileStoreTest, DoesNotWriteThroughAPlantedSymlinkOrAnOpenFolder) {
    std::filesystem::create_directories(secretsDir());
    ::chmod(secretsDir().c_str(), 0700);
    const std::string target = dir.write("target", "untouched");
    std::filesystem::create_symlink(target, secretFile());
    EXPECT_FALSE(store().store(kKey, kSecret));
    EXPECT_EQ(TestTempDir::read(target), "untouched");

    // The link has to go first: exists() follows symlinks and would find the target, failing the
    // last check.
    std::filesystem::remove(secretFile());
    ::chmod(secretsDir().c_str(), 0777);
    EXPECT_FALSE(store().store(kKey, kSecret));
    EXPECT_FALSE(std::filesystem::exists(secretFile()));
}

// erase must return false here, unlike for a valid key with nothing stored, where it returns true.
// "../settings.json" would land beside the secrets directory, which the final check looks at.
TEST_F(SecureFileStoreTest, KeysThatCouldNameAnotherFileAreRefused) {
    for (const char* key : {"", "..", ".", "../settings.json", "a/b", "/etc/passwd", "sp ace"}) {
        EXPECT_FALSE(store().store(key, kSecret)) << key;
        EXPECT_FALSE(store().load(key).has_value()) << key;
        EXPECT_FALSE(store().erase(key)) << key;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "settings.json"));
}

// Undoes the pinned file backend of the base SetUp, so the first call really chooses. With the bus
// address unset the keyring is ruled out, and the result depends on the opt-in variable alone.
class SecureStoreChoiceTest : public SecureFileStoreTest {
protected:
    void SetUp() override {
        SecureFileStoreTest::SetUp();
        store().resetForTesting();
    }
    ScopedEnv noBus{"DBUS_SESSION_BUS_ADDRESS", nullptr};
};

// With None chosen, store and load return before secretsDirectory() runs, so not even the empty
// directory is created.
TEST_F(SecureStoreChoiceTest, WithoutTheOptInNothingIsWrittenToDisk) {
    ScopedEnv optIn("PELORA_SECRET_FILE", nullptr);
    EXPECT_EQ(store().backend(), SecureBackend::None);
    EXPECT_FALSE(store().store(kKey, kSecret));
    EXPECT_FALSE(store().load(kKey).has_value());
    EXPECT_FALSE(std::filesystem::exists(secretsDir()));
}

TEST_F(SecureStoreChoiceTest, OnlyTheExactOptInValueEnablesTheFile) {
    struct Case {
        const char* value;
        SecureBackend expected;
    };
    for (const Case c : {Case{"1", SecureBackend::File}, Case{"0", SecureBackend::None},
                         Case{"yes", SecureBackend::None}, Case{"", SecureBackend::None}}) {
        ScopedEnv optIn("PELORA_SECRET_FILE", c.value);
        // The choice is remembered after the first call; without this reset each later case would
        // see the result of the first.
        store().resetForTesting();
        EXPECT_EQ(store().backend(), c.expected) << '"' << c.value << '"';
    }
}

TEST_F(SecureStoreChoiceTest, ABusAddressWithNothingBehindItFallsBackQuickly) {
    // The address is not empty, so the probe gets past its environment check and fails in
    // g_bus_get_sync instead. The temporary string lives until the end of this declaration, long
    // enough for the constructor to set the variable.
    ScopedEnv deadBus("DBUS_SESSION_BUS_ADDRESS",
                      ("unix:path=" + (dir / "no-such-socket")).c_str());
    ScopedEnv optIn("PELORA_SECRET_FILE", "1");
    EXPECT_EQ(store().backend(), SecureBackend::File);
}

// ---- The Secret Service, in a private session bus and keyring ------------------------------
//
// The test never touches the keyring of the user running it: when it is not already inside a
// private session (PELORA_PRIVATE_KEYRING=1), it runs itself again under dbus-run-session with
// a fresh gnome-keyring in a temporary home, and reports that run's outcome.

bool toolExists(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The command's exit status is dropped, so the caller has to judge by the text. A failed popen
// gives an empty string, which contains no success line either.
std::string runCapturingOutput(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        return output;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        output.append(buffer.data(), n);
    }
    ::pclose(pipe);
    return output;
}

// The daemon may need a moment to claim its name on the bus. The pauses add up to 50 x 100 ms = 5
// seconds, plus the time the probes take.
bool waitForSecretService() {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (SecureStore::secretServiceAvailable()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// glib and libsecret are not built for ThreadSanitizer, which then reports races inside their
// own worker threads; the keyring round trip runs in the AddressSanitizer build instead.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// The __has_feature call sits in an inner #if because a preprocessor that lacks it could not parse
// the call, even behind a defined() test on the same line.
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// The body runs in two processes. Without PELORA_PRIVATE_KEYRING it only launches the second run
// and checks its output; with the variable set it does the keyring round trip further down.
TEST(SecretServiceStoreTest, StoresLoadsAndErasesInTheKeyring) {
    if (kUnderThreadSanitizer) {
        GTEST_SKIP() << "glib is not instrumented for ThreadSanitizer";
    }
    const char* inPrivateSession = std::getenv("PELORA_PRIVATE_KEYRING");
    if (!inPrivateSession) {
        if (!toolExists("dbus-run-session") || !toolExists("gnome-keyring-daemon") ||
            !toolExists("timeout")) {
            GTEST_SKIP() << "dbus-run-session, gnome-keyring-daemon or timeout not installed";
        }
        TestTempDir home;
        std::filesystem::create_directories(home / "run");
        ::chmod((home / "run").c_str(), 0700);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe");
        // The executable's path follows the sh -c script and so becomes "$0", which exec starts in
        // place of the shell. The keyring is unlocked first, with a password from standard input,
        // so that no prompt appears. timeout ends a run that hangs after 120 seconds, and the
        // filter limits it to this one test.
        const std::string command =
            "env HOME=" + home.path() + " XDG_DATA_HOME=" + home / "data" +
            " XDG_RUNTIME_DIR=" + home / "run" + " PELORA_USER_DIR=" + home / "user" +
            " PELORA_PRIVATE_KEYRING=1 timeout 120 dbus-run-session -- sh -c '"
            "printf pelora-test | gnome-keyring-daemon --unlock --components=secrets "
            ">/dev/null 2>&1; exec \"$0\" --gtest_filter=SecretServiceStoreTest.*' " +
            self + " 2>&1";
        const std::string output = runCapturingOutput(command);
        // Checked before the success line: a skipped inner run does not count its test as passed,
        // so the check for "1 test" would report a failure.
        if (output.find("[  SKIPPED ]") != std::string::npos) {
            GTEST_SKIP() << "the keyring did not start:\n" << output;
        }
        EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
        EXPECT_EQ(output.find(kSecret), std::string::npos) << "secret in the output";
        return;
    }

    if (!waitForSecretService()) {
        GTEST_SKIP() << "no Secret Service on the private bus";
    }
    SecureStore& store = SecureStore::instance();
    // Drops any earlier choice, so backend() probes now that the service is known to answer.
    store.resetForTesting();
    ASSERT_EQ(store.backend(), SecureBackend::SecretService);
    LogCapture log;
    ASSERT_TRUE(store.store(kKey, kSecret));
    EXPECT_EQ(store.load(kKey), kSecret);
    ASSERT_TRUE(store.store(kKey, "replaced"));
    EXPECT_EQ(store.load(kKey), "replaced");
    // The keyring still holds an item under kKey here, so this shows that lookups go by the key
    // attribute and not by schema alone.
    EXPECT_FALSE(store.load("OtherKey").has_value());
    EXPECT_TRUE(store.erase(kKey));
    EXPECT_FALSE(store.load(kKey).has_value());
    EXPECT_FALSE(log.mentions(kSecret));
    // Nothing of it on disk in the user directory.
    EXPECT_FALSE(std::filesystem::exists(FileUtils::instance().getWritablePath() + "secrets"));
    store.resetForTesting();
}

}  // namespace
}  // namespace engine
