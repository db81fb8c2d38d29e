#include "engine/platform/user_settings.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/test_temp_dir.h"

namespace engine {
namespace {

class UserSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::instance().resetForTesting();
        FileUtils::instance().setWritablePathForTesting(dir.path());
        settings().reloadForTesting();
    }
    void TearDown() override {
        settings().reloadForTesting();
        FileUtils::instance().resetForTesting();
        setLogListener(nullptr);
    }
    static UserSettings& settings() { return UserSettings::instance(); }
    std::string file() const { return dir / "settings.json"; }

    TestTempDir dir;
};

TEST_F(UserSettingsTest, ValuesSurviveAReload) {
    settings().setStringForKey("PeloraUserID", "player_01");
    settings().setStringForKey("Name", "Бат");  // UTF-8 text stays byte for byte
    settings().setBoolForKey("Effect", false);
    ASSERT_TRUE(settings().flush());

    settings().reloadForTesting();
    EXPECT_EQ(settings().getStringForKey("PeloraUserID", "UnDefined"), "player_01");
    EXPECT_EQ(settings().getStringForKey("Name"), "Бат");
    EXPECT_FALSE(settings().getBoolForKey("Effect", true));
    EXPECT_EQ(settings().getStringForKey("Missing", "UnDefined"), "UnDefined");
}

TEST_F(UserSettingsTest, ValuesSurviveARestartOfTheProcess) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        settings().setStringForKey("PeloraUserID", "from_child");
        settings().setBoolForKey("Effect", true);
        ::_exit(settings().flush() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    settings().reloadForTesting();
    EXPECT_EQ(settings().getStringForKey("PeloraUserID"), "from_child");
    EXPECT_TRUE(settings().getBoolForKey("Effect", false));
}

TEST_F(UserSettingsTest, UnflushedChangesAreLostAndDeleteIsStored) {
    settings().setStringForKey("Keep", "1");
    settings().setStringForKey("Gone", "2");
    ASSERT_TRUE(settings().flush());
    settings().deleteValueForKey("Gone");
    settings().setStringForKey("NotFlushed", "3");
    EXPECT_FALSE(settings().hasKey("Gone"));
    settings().reloadForTesting();
    EXPECT_TRUE(settings().hasKey("Gone"));
    EXPECT_FALSE(settings().hasKey("NotFlushed"));

    settings().deleteValueForKey("Gone");
    ASSERT_TRUE(settings().flush());
    settings().reloadForTesting();
    EXPECT_FALSE(settings().hasKey("Gone"));
    EXPECT_EQ(settings().getStringForKey("Keep"), "1");
}

TEST_F(UserSettingsTest, AValueOfTheOtherKindGivesTheDefault) {
    settings().setStringForKey("Text", "true");
    settings().setBoolForKey("Flag", true);
    EXPECT_FALSE(settings().getBoolForKey("Text", false));
    EXPECT_EQ(settings().getStringForKey("Flag", "dflt"), "dflt");
    // Overwriting with the other kind replaces the value.
    settings().setBoolForKey("Text", true);
    EXPECT_TRUE(settings().getBoolForKey("Text", false));
}

TEST_F(UserSettingsTest, ThePasswordIsNeverStoredOrLogged) {
    std::vector<std::string> lines;
    setLogListener([&](std::string_view line) { lines.emplace_back(line); });
    settings().setStringForKey("PeloraUserID", "player_01");
    settings().setStringForKey("PeloraUserPWD", "hunter2-secret");
    EXPECT_EQ(settings().getStringForKey("PeloraUserPWD", "UnDefined"), "UnDefined");
    ASSERT_TRUE(settings().flush());

    const std::string written = TestTempDir::read(file());
    EXPECT_EQ(written.find("hunter2-secret"), std::string::npos);
    EXPECT_EQ(written.find("PeloraUserPWD"), std::string::npos);
    EXPECT_FALSE(lines.empty()) << "the refusal is logged";
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("hunter2-secret"), std::string::npos) << line;
    }
}

TEST_F(UserSettingsTest, APasswordFoundInAnOldFileIsDroppedOnTheNextFlush) {
    dir.write("settings.json", R"({"PeloraUserID": "p", "PeloraUserPWD": "old-clear-text"})");
    EXPECT_EQ(settings().getStringForKey("PeloraUserPWD", "UnDefined"), "UnDefined");
    EXPECT_EQ(settings().getStringForKey("PeloraUserID"), "p");
    ASSERT_TRUE(settings().flush());
    EXPECT_EQ(TestTempDir::read(file()).find("old-clear-text"), std::string::npos);
}

TEST_F(UserSettingsTest, TheFileIsReplacedWholeAndPrivate) {
    settings().setStringForKey("A", "1");
    ASSERT_TRUE(settings().flush());
    settings().setStringForKey("B", "2");
    ASSERT_TRUE(settings().flush());

    EXPECT_EQ(TestTempDir::modeOf(file()), 0600u);
    const auto document = nlohmann::json::parse(TestTempDir::read(file()));
    EXPECT_EQ(document, nlohmann::json({{"A", "1"}, {"B", "2"}}));
    // No temporary file is left beside it.
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "settings.json");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(UserSettingsTest, AFailedFlushIsReportedAndTheChangesStayPending) {
    settings().setStringForKey("A", "new");
    // Something in the way of the file (a directory of that name) makes the rename fail, even
    // for root.
    std::filesystem::create_directories(file() + "/blocker");
    EXPECT_FALSE(settings().flush());
    std::filesystem::remove_all(file());
    EXPECT_TRUE(settings().flush());
    settings().reloadForTesting();
    EXPECT_EQ(settings().getStringForKey("A"), "new");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "settings.json") << "temporary file left behind";
    }
}

TEST_F(UserSettingsTest, DamagedOrForeignFilesStartEmpty) {
    const char* contents[] = {"{not json", "[1, 2, 3]", "", R"({"n": 5, "s": "kept"})"};
    for (const char* text : contents) {
        dir.write("settings.json", text);
        settings().reloadForTesting();
        EXPECT_EQ(settings().getStringForKey("n", "dflt"), "dflt") << text;
        EXPECT_FALSE(settings().getBoolForKey("n", false)) << text;
    }
    EXPECT_EQ(settings().getStringForKey("s"), "kept");
}

// What is kept is what the JSON writer can write, byte sequence by byte sequence.
TEST_F(UserSettingsTest, Utf8IsKeptExactlyWhenTheJsonWriterTakesIt) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"ASCII and a 0 byte", std::string("a\0b", 3)},
        {"two bytes", "\xc2\x80\xdf\xbf"},
        {"three bytes", "\xe0\xa0\x80\xef\xbf\xbf"},
        {"four bytes, the last code point", "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
        {"the last before the surrogates", "\xed\x9f\xbf"},
        {"a surrogate", "\xed\xa0\x80"},
        {"above U+10FFFF", "\xf4\x90\x80\x80"},
        {"F5", "\xf5\x80\x80\x80"},
        {"overlong two bytes", "\xc0\xaf"},
        {"overlong C1", "\xc1\xbf"},
        {"overlong three bytes", "\xe0\x9f\xbf"},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf"},
        {"a lone continuation byte", "a\x80"},
        {"cut short", "\xe2\x82"},
        {"cut short at the end of four", "\xf0\x9f\x98"},
        {"a bad second continuation", "\xe2\x82\x41"},
        {"a bad third continuation", "\xf0\x9f\x98\xc0"},
        {"FF", "\xff"},
    };
    for (const auto& [what, text] : cases) {
        bool writable = true;
        try {
            (void)nlohmann::json(text).dump();
        } catch (const nlohmann::json::exception&) {
            writable = false;
        }
        settings().setStringForKey(what, text);
        EXPECT_EQ(settings().hasKey(what), writable) << what;
        EXPECT_TRUE(settings().flush()) << what;
    }
}

TEST_F(UserSettingsTest, TextThatIsNotUtf8IsRefusedAndDoesNotBlockLaterFlushes) {
    settings().setStringForKey("Bad", std::string("\xb0\xa1", 2));  // EUC-KR, not UTF-8
    settings().setStringForKey("Good", "ok");
    EXPECT_FALSE(settings().hasKey("Bad"));
    ASSERT_TRUE(settings().flush());
    settings().reloadForTesting();
    EXPECT_EQ(settings().getStringForKey("Good"), "ok");
}

}  // namespace
}  // namespace engine
