/*
 * Checks edition loading against the shipped JSON file and against small files written for each
 * test, then checks the endpoint override. The file tests run the same text through both the path
 * and the text entry points, so the two cannot drift apart. The override tests start from a known
 * endpoint with the environment variable cleared, and restore the variable afterwards.
 */
#include "net/edition_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Joined to the path by literal concatenation, so the build must define PELORA_RESOURCE_DIR as a
// quoted string.
const std::string kShippedFile = PELORA_RESOURCE_DIR "/editions.json";

// The table mirrors the shipped file, so a changed path, port or version there must be changed
// here too. Editions 17 and -1 stand for numbers without a row: they still load, with an empty
// path and the default endpoint.
TEST(EditionSettingsTest, EachEditionGetsItsPathEndpointAndVersion) {
    struct Case {
        int edition;
        std::string searchPath, port;
        int clientVersion;
        bool ownHost;
    };
    const Case cases[] = {
        {0, "Lumora", "9341", 7, true},   {1, "Tavrin", "9953", 0, true},
        {2, "", "9617", 0, false},        {3, "", "9617", 0, false},
        {4, "Marovia", "9617", 36, true}, {5, "Tavrin_Vietnam", "9149", 0, true},
        {17, "", "9617", 0, false},       {-1, "", "9617", 0, false},
    };
    // Edition 4 supplies the default endpoint, so its host is the yardstick for each case with
    // ownHost false. Comparing with it avoids writing the host name into the test.
    const auto shipped = loadEditionSettings(kShippedFile, 4);
    ASSERT_TRUE(shipped);
    for (const Case& c : cases) {
        const auto settings = loadEditionSettings(kShippedFile, c.edition);
        ASSERT_TRUE(settings) << "edition " << c.edition;
        EXPECT_EQ(settings->edition, c.edition);
        EXPECT_EQ(settings->searchPath, c.searchPath) << "edition " << c.edition;
        EXPECT_EQ(settings->port, c.port) << "edition " << c.edition;
        EXPECT_EQ(settings->clientVersion, c.clientVersion) << "edition " << c.edition;
        EXPECT_FALSE(settings->host.empty());
        if (!c.ownHost) {
            EXPECT_EQ(settings->host, shipped->host) << "edition " << c.edition;
        }
        EXPECT_EQ(settings->scrambler.initial, shipped->scrambler.initial);
    }
    const auto tavrin = loadEditionSettings(kShippedFile, 1);
    EXPECT_FALSE(tavrin->phoneCertificationPage.empty());
    EXPECT_FALSE(shipped->downloadPage.empty());
    EXPECT_FALSE(shipped->webSite.empty());
    EXPECT_FALSE(shipped->noticePage.empty());
}

// Gives each test its own directory, named after the process id and the test, so test processes
// running side by side do not overwrite each other's editions.json.
class EditionFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pelora-editions-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string write(const std::string& text) {
        const std::string path = (dir_ / "editions.json").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the caller opens it.
        std::ofstream(path) << text;
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(EditionFileTest, UnusableFilesGiveNoSettings) {
    // A sound endpoint, reused so that the scrambler is the only thing wrong in the cases that
    // include it.
    const char* row4 = R"("editions": {"4": {"host": "h", "port": "9617"}})";
    // Each text breaks one requirement. 70000 is above the 65535 a constant can hold, "1" is a
    // string and not a number, and "96x7" is present, so it fails the port check instead of
    // counting as missing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not json", "{ nope"},
        {"no scrambler", std::string("{") + row4 + "}"},
        {"constant out of range",
         std::string(R"({"scrambler": {"initial": 70000, "multiplier": 1, "addend": 1}, )") + row4 +
             "}"},
        {"constant not a number",
         std::string(R"({"scrambler": {"initial": "1", "multiplier": 1, "addend": 1}, )") + row4 +
             "}"},
        {"no default endpoint",
         R"({"scrambler": {"initial": 1, "multiplier": 1, "addend": 1}, "editions": {}})"},
        {"bad port",
         R"({"scrambler": {"initial": 1, "multiplier": 1, "addend": 1},
             "editions": {"4": {"host": "h", "port": "96x7"}}})"},
    };
    for (const auto& [what, text] : cases) {
        EXPECT_FALSE(loadEditionSettings(write(text), 4)) << what;
        EXPECT_FALSE(parseEditionSettings(text, 4, "editions.json")) << what;
    }
    EXPECT_FALSE(loadEditionSettings((dir_ / "missing.json").string(), 4));
}

// The file and its text read the same, byte for byte (no newline translation, no stop at a
// stray byte after the document).
TEST_F(EditionFileTest, TheFileAndItsTextGiveTheSameSettings) {
    // The doubled backslash leaves a JSON escape in the text, which the parser decodes to the two
    // UTF-8 bytes C3 A9 expected below. The closing line break is plain whitespace to JSON,
    // whereas the "x" added at the end of the test makes the whole document invalid.
    const std::string text =
        "{\"scrambler\": {\"initial\": 7, \"multiplier\": 8, \"addend\": 9},\r\n"
        " \"editions\": {\"4\": {\"host\": \"h\\u00e9\", \"port\": \"9617\",\r\n"
        " \"searchPath\": \"Marovia\", \"clientVersion\": 36}}}\r\n";
    const auto fromFile = loadEditionSettings(write(text), 4);
    const auto fromText = parseEditionSettings(text, 4, "editions.json");
    ASSERT_TRUE(fromFile);
    ASSERT_TRUE(fromText);
    EXPECT_EQ(fromFile->host, "h\xc3\xa9");
    EXPECT_EQ(fromText->host, fromFile->host);
    EXPECT_EQ(fromText->port, "9617");
    EXPECT_EQ(fromText->searchPath, "Marovia");
    EXPECT_EQ(fromText->clientVersion, 36);
    EXPECT_EQ(fromText->scrambler.addend, fromFile->scrambler.addend);
    EXPECT_EQ(fromFile->scrambler.addend, 9);
    EXPECT_FALSE(parseEditionSettings(text + "x", 4, "editions.json"));
    EXPECT_FALSE(loadEditionSettings(write(text + "x"), 4));
}

// The environment belongs to the whole process, so the variable is saved and cleared before each
// test and put back after it. Otherwise a value set in the developer's shell would decide the
// results.
class EndpointOverrideTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("PELORA_SERVER");
        if (old != nullptr) {
            saved_ = old;
        }
        ::unsetenv("PELORA_SERVER");
        settings_.host = "game.marovia.example";
        settings_.port = "9617";
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("PELORA_SERVER", saved_->c_str(), 1);
        } else {
            ::unsetenv("PELORA_SERVER");
        }
    }
    // Puts a program name at index 0, because scanning starts at 1. The pointers are gathered only
    // after that insertion, which may move the strings, and they stay valid because `args` lives
    // until the call returns. No null pointer ends the array, so the code under test must stay
    // within argc.
    bool apply(std::vector<std::string> args) {
        args.insert(args.begin(), "pelora");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        return applyEndpointOverride(settings_, static_cast<int>(argv.size()), argv.data());
    }

    EditionSettings settings_;
    std::optional<std::string> saved_;
};

// The three calls share settings_, so each one must overwrite the endpoint left by the one before.
// The last has no flag, which lets the environment value through.
TEST_F(EndpointOverrideTest, CommandLineWinsOverTheEnvironment) {
    ::setenv("PELORA_SERVER", "10.0.0.1:1000", 1);
    EXPECT_TRUE(apply({"--server", "127.0.0.1:7000"}));
    EXPECT_EQ(settings_.host, "127.0.0.1");
    EXPECT_EQ(settings_.port, "7000");

    EXPECT_TRUE(apply({"--server=localhost:7001"}));
    EXPECT_EQ(settings_.host, "localhost");
    EXPECT_EQ(settings_.port, "7001");

    EXPECT_TRUE(apply({}));
    EXPECT_EQ(settings_.host, "10.0.0.1");
    EXPECT_EQ(settings_.port, "1000");
}

// Covers a missing colon, host or port, ports just outside the range at both ends, trailing
// letters, and the bracket mistakes: none at all, no colon after them, and nothing after the
// colon.
TEST_F(EndpointOverrideTest, MalformedValuesKeepTheEditionEndpoint) {
    for (const char* bad : {"nohost", ":9617", "host:", "host:0", "host:65536", "host:12ab",
                            "::1:9617", "[::1]9617", "[::1]:"}) {
        EXPECT_FALSE(apply({"--server", bad})) << bad;
        EXPECT_EQ(settings_.host, "game.marovia.example") << bad;
        EXPECT_EQ(settings_.port, "9617") << bad;
    }
    // The environment variable is unset here, so the ignored flag leaves no other source and the
    // call returns false.
    EXPECT_FALSE(apply({"--server"})) << "flag without a value";
}

TEST_F(EndpointOverrideTest, BracketedIpv6LiteralIsAccepted) {
    EXPECT_TRUE(apply({"--server", "[::1]:9617"}));
    EXPECT_EQ(settings_.host, "::1");
    EXPECT_EQ(settings_.port, "9617");
}

}  // namespace
