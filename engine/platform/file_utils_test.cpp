/*
 * Checks how FileUtils turns resource names into files and where it puts the user's writable
 * directory. Each test lays out a small tree in a temporary directory, points the one shared
 * FileUtils instance at it and compares what the lookups return. As that instance outlives a test,
 * the fixture resets it before and after. Tests driven by environment variables set them first and
 * then reset again, so that the query which follows works from the new values.
 */
#include "engine/platform/file_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/test_temp_dir.h"

namespace engine {
namespace {

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come before the roots are set, because it drops them; the test of roots
        // from the environment relies on that to get rid of these two.
        files().resetForTesting();
        files().setResourceRoots({resources / "main", resources / "generated"});
    }
    void TearDown() override { files().resetForTesting(); }
    static FileUtils& files() { return FileUtils::instance(); }

    TestTempDir resources;
};

TEST_F(FileUtilsTest, EditionDirectoryWinsOverRootAndRootsAreSearchedInOrder) {
    resources.write("main/Marovia/Lobby/bg.png", "edition");
    resources.write("main/Lobby/bg.png", "root");
    resources.write("main/Lobby/only_root.png", "root only");
    resources.write("generated/Lobby/only_root.png", "generated");
    resources.write("generated/Marovia/Room/table.png", "generated edition");
    resources.write("main/Room/table.png", "main root");
    resources.write("generated/Sound/Bet.wav", "generated only");
    // One search path over two roots gives four places, tried in the order main/Marovia, main,
    // generated/Marovia, generated. Sound/Bet.wav is found in the last of them.
    files().addSearchPath("Marovia");

    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Lobby/bg.png", "edition"},
        {"Lobby/only_root.png", "root only"},
        // The first root answers before the second root's edition directory is looked at.
        {"Room/table.png", "main root"},
        {"Sound/Bet.wav", "generated only"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(files().getStringFromFile(c.name).value_or("<missing>"), c.expected) << c.name;
    }
}

TEST_F(FileUtilsTest, MostRecentlyAddedSearchPathComesFirst) {
    resources.write("main/Old/pic.png", "old");
    resources.write("main/New/pic.png", "new");
    files().addSearchPath("Old");
    files().addSearchPath("New");
    EXPECT_EQ(files().getStringFromFile("pic.png"), "new");
    // A plain add goes to the front, so Old and then New gives New, Old; front=false appends
    // instead. Last is listed although no such directory was written.
    files().addSearchPath("Last", /*front=*/false);
    EXPECT_EQ(files().getSearchPaths(), (std::vector<std::string>{"New", "Old", "Last"}));
}

TEST_F(FileUtilsTest, NamesThatLeaveTheRootAreRefused) {
    resources.write("secret.txt", "outside the roots");
    resources.write("main/ok.txt", "inside");
    // secret.txt does exist one level above main, so an empty result for it means refusal and not
    // a missing file. The last name would normalise to ok.txt inside the root and still has to
    // come back empty.
    for (const char* name : {"../secret.txt", "Lobby/../../secret.txt", "..", "", "a/../ok.txt"}) {
        EXPECT_EQ(files().fullPathForFilename(name), "") << name;
        EXPECT_FALSE(files().getDataFromFile(name).has_value()) << name;
    }
    // A search path cannot escape either.
    files().addSearchPath("..");
    EXPECT_TRUE(files().getSearchPaths().empty());
    EXPECT_EQ(files().getStringFromFile("ok.txt"), "inside");
}

TEST_F(FileUtilsTest, AbsolutePathsAreUsedAsTheyAre) {
    // The length is given because a string built from the bare literal would end at the zero byte.
    const std::string outside = resources.write("elsewhere/file.bin", std::string("a\0b", 3));
    EXPECT_EQ(files().fullPathForFilename(outside), outside);
    EXPECT_EQ(files().getDataFromFile(outside), (std::vector<uint8_t>{'a', 0, 'b'}));
    EXPECT_EQ(files().fullPathForFilename(resources / "elsewhere/none.bin"), "");
    // A directory is not a file.
    EXPECT_EQ(files().fullPathForFilename(resources / "elsewhere"), "");
    EXPECT_FALSE(files().isFileExist("main"));
}

TEST_F(FileUtilsTest, EmptyFileReadsAsEmptyNotMissing) {
    resources.write("main/empty.txt", "");
    const auto data = files().getDataFromFile("empty.txt");
    ASSERT_TRUE(data.has_value());
    EXPECT_TRUE(data->empty());
    EXPECT_FALSE(files().getDataFromFile("missing.txt").has_value());
}

// Files are read in blocks: one that spans several, ending inside the last, comes back whole.
TEST_F(FileUtilsTest, AFileOfSeveralReadBlocksReadsWhole) {
    std::string text;
    // The numbers count upwards, so a block that is lost, repeated or out of place changes the
    // text. The loop ends at 153617 bytes or just over.
    for (int i = 0; text.size() < 150 * 1024 + 17; ++i) {
        text += std::to_string(i) + ',';
    }
    // The zero byte at the end shows that the length comes from the bytes read and not from a
    // terminator.
    text.push_back('\0');
    resources.write("main/big.json", text);
    EXPECT_EQ(files().getStringFromFile("big.json"), text);
    const auto data = files().getDataFromFile("big.json");
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), text);
}

TEST_F(FileUtilsTest, ResourceRootsComeFromTheEnvironmentForInstalledRuns) {
    // The variable holds a list separated by colons. Directory a is not created, yet it counts as
    // a root, and the lookup goes on to b.
    ScopedEnv roots("PELORA_RESOURCES", (resources / "a:" + resources / "b").c_str());
    resources.write("b/x.txt", "from b");
    files().resetForTesting();
    EXPECT_EQ(files().getResourceRoots(),
              (std::vector<std::string>{resources / "a", resources / "b"}));
    EXPECT_EQ(files().getStringFromFile("x.txt"), "from b");
}

TEST_F(FileUtilsTest, AnInstalledClientFindsTheTreeBesideItsPrefix) {
    resources.write("usr/share/pelora/resources/editions.json", "{}");
    resources.write("opt/bin/pelora", "");
    struct Case {
        std::string executable;
        std::string root;
    };
    // The first executable is not written to disk: its path and the editions.json under share/ are
    // enough for an answer.
    const Case cases[] = {
        {resources / "usr/bin/pelora", resources / "usr/share/pelora/resources"},
        {resources / "opt/bin/pelora", ""},    // no edition settings there: not installed
        {resources / "usr/share/pelora", ""},  // not in a bin/ beside share/
    };
    for (const Case& c : cases) {
        EXPECT_EQ(installedResourceRoot(c.executable), c.root) << c.executable;
    }
    // The test binary runs from the build tree: the source and generated trees.
    EXPECT_EQ(installedResourceRoot(), "");
}

TEST_F(FileUtilsTest, WritablePathFollowsTheEnvironmentAndIsPrivate) {
    struct Case {
        const char* userDir;
        const char* xdg;
        const char* home;
        std::string expected;
    };
    const std::string base = resources.path();
    // Each row leaves out the variables that beat the one it tests. PELORA_USER_DIR is taken as it
    // is, while the other two get a subdirectory of their own appended.
    const Case cases[] = {
        {"u1", "x1", "h1", base + "/u1/"},
        {nullptr, "x2", "h2", base + "/x2/pelora/"},
        {nullptr, nullptr, "h3", base + "/h3/.config/pelora/"},
    };
    for (const auto& c : cases) {
        auto full = [&](const char* v) { return v ? base + "/" + v : std::string(); };
        // full() turns null into an empty string, so null is passed on separately to keep an
        // absent variable apart from an empty one.
        ScopedEnv user("PELORA_USER_DIR", c.userDir ? full(c.userDir).c_str() : nullptr);
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg ? full(c.xdg).c_str() : nullptr);
        ScopedEnv home("HOME", c.home ? full(c.home).c_str() : nullptr);
        files().resetForTesting();
        EXPECT_EQ(files().getWritablePath(), c.expected);
        // The test makes none of these directories, so getWritablePath() must have created them,
        // open to the owner alone.
        EXPECT_EQ(TestTempDir::modeOf(c.expected), 0700u) << c.expected;
    }
}

TEST_F(FileUtilsTest, WritablePathOverrideForTests) {
    files().setWritablePathForTesting(resources / "user");
    // The path goes in without a trailing slash and comes out with one, so a file name can be
    // appended directly.
    EXPECT_EQ(files().getWritablePath(), resources / "user/");
    EXPECT_EQ(TestTempDir::modeOf(resources / "user"), 0700u);
}

}  // namespace
}  // namespace engine
