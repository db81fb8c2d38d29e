// The launch reads the build edition's settings from the real settings file and lets the
// user point the client at another server.

#include "app/edition.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/file_utils.h"

namespace {

// Clears PELORA_SERVER before and after each test, so an override from the developer's shell or
// from a previous test cannot change which endpoint is loaded.
class EditionTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::instance().resetForTesting();
        ::unsetenv("PELORA_SERVER");
    }
    void TearDown() override { ::unsetenv("PELORA_SERVER"); }
};

TEST_F(EditionTest, TheSettingsFileIsFoundAndReadForTheBuildEdition) {
    ASSERT_FALSE(edition::settingsFilePath().empty());
    char program[] = "pelora";
    char* argv[] = {program, nullptr};
    std::optional<EditionSettings> settings = edition::loadForLaunch(1, argv);
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->edition, PELORA_EDITION);
    EXPECT_FALSE(settings->host.empty());
    EXPECT_FALSE(settings->port.empty());
    // These exact values belong to edition 4; a build of another edition checks just that host and
    // port are filled in.
    if (PELORA_EDITION == 4) {
        EXPECT_EQ(settings->searchPath, "Marovia");
        EXPECT_EQ(settings->port, "9617");
        EXPECT_EQ(settings->clientVersion, 36);
    }
}

// The port tells which source won: 4100 comes from the flag, 4200 from the environment. The
// variable stays set during both loads, so the first one proves precedence and not merely that the
// flag is read.
TEST_F(EditionTest, TheCommandLineBeatsTheEnvironmentWhichBeatsTheFile) {
    char program[] = "pelora";
    char flag[] = "--server";
    char value[] = "127.0.0.1:4100";
    char* withFlag[] = {program, flag, value, nullptr};
    char* without[] = {program, nullptr};

    ::setenv("PELORA_SERVER", "127.0.0.1:4200", 1);
    std::optional<EditionSettings> fromLine = edition::loadForLaunch(3, withFlag);
    ASSERT_TRUE(fromLine.has_value());
    EXPECT_EQ(fromLine->host, "127.0.0.1");
    EXPECT_EQ(fromLine->port, "4100");

    std::optional<EditionSettings> fromEnvironment = edition::loadForLaunch(1, without);
    ASSERT_TRUE(fromEnvironment.has_value());
    EXPECT_EQ(fromEnvironment->port, "4200");
}

TEST_F(EditionTest, NoSettingsFileMeansNoLaunchSettings) {
    // With no settings file under the root, the launch must get nothing, whereas current() would
    // fall back to empty settings.
    engine::FileUtils::instance().setResourceRoots({"/nonexistent-pelora-root"});
    char program[] = "pelora";
    char* argv[] = {program, nullptr};
    EXPECT_FALSE(edition::loadForLaunch(1, argv).has_value());
    // Tests outside this fixture do not run its SetUp, so the changed root is undone here.
    engine::FileUtils::instance().resetForTesting();
}

}  // namespace

namespace {

// Edition 5 is listed because downloadPage accepts it while noticePage does not; -1 covers an id
// that matches no case.
TEST(EditionNoticePage, EditionsZeroAndFourHaveTheNoticePathOnTheirSiteTheOthersNone) {
    EditionSettings settings;
    settings.webSite = "https://www.site.example/";
    const struct Case {
        int edition;
        const char* page;
    } cases[] = {
        {0, "https://www.site.example/mm/etc.asp?page_mode=notice"},
        {4, "https://www.site.example/mm/etc.asp?page_mode=notice"},
        {1, ""},
        {2, ""},
        {5, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edition::noticePage(c.edition, settings), c.page) << c.edition;
    }
    // Edition 4 had a page in the table above, so the empty result now comes from the missing site
    // alone.
    settings.webSite = "";
    EXPECT_EQ(edition::noticePage(4, settings), "") << "no site, no page";
}

}  // namespace
