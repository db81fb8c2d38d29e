/*
 * Checks loadEditionServerSettings against the shipped settings file, and then against small JSON
 * files written to a temporary directory. A well-formed control file is loaded before the spoiled
 * ones, so their refusals cannot come from the general shape of the JSON.
 */
#include "server/server_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using testing::TempDir;

TEST(EditionServerSettings, ReadsTheShippedEditionsFile) {
    std::string error;
    const auto marovia = loadEditionServerSettings(PELORA_RESOURCE_DIR "/editions.json", 4, error);
    // The assertion ends the test on a failed load, because the lines after it dereference the
    // optional.
    ASSERT_TRUE(marovia) << error;
    EXPECT_EQ(marovia->port, 9617);
    EXPECT_EQ(marovia->requiredClientVersion, 36);
    EXPECT_EQ(marovia->scrambler.initial, 14972);
    EXPECT_EQ(marovia->scrambler.multiplier, 28459);
    EXPECT_EQ(marovia->scrambler.addend, 39119);

    // Editions without an endpoint of their own use the default (edition 4's) port.
    const auto plain = loadEditionServerSettings(PELORA_RESOURCE_DIR "/editions.json", 2, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_EQ(plain->port, 9617);
    EXPECT_EQ(plain->requiredClientVersion, 0);
}

TEST(EditionServerSettings, RefusesWhatItCannotUse) {
    TempDir dir;
    struct Case {
        const char* what;
        const char* json;
    };
    // Apart from the text that is not JSON, each case spoils one value: 65536 is one more than 16
    // bits can hold, "96x7" has a letter among its digits, and "0" parses as a number but is no
    // usable port.
    const Case cases[] = {
        {"not JSON", "{ nope"},
        {"constant above 16 bits", R"({"scrambler":{"initial":65536,"multiplier":2,"addend":3},
                      "editions":{"4":{"host":"h","port":"9617","clientVersion":0}}})"},
        {"port not a number", R"({"scrambler":{"initial":1,"multiplier":2,"addend":3},
                      "editions":{"4":{"host":"h","port":"96x7","clientVersion":0}}})"},
        {"port 0", R"({"scrambler":{"initial":1,"multiplier":2,"addend":3},
                      "editions":{"4":{"host":"h","port":"0","clientVersion":0}}})"},
    };
    {
        // The control: the same shape with good values is read.
        const auto path = dir.path() / "good.json";
        // The stream is a temporary, destroyed at the end of this statement, so the text is
        // flushed and the file closed before the loader opens it.
        std::ofstream(path) << R"({"scrambler":{"initial":1,"multiplier":2,"addend":3},
                      "editions":{"4":{"host":"h","port":"9617","clientVersion":5}}})";
        std::string error;
        const auto good = loadEditionServerSettings(path, 4, error);
        ASSERT_TRUE(good) << error;
        EXPECT_EQ(good->requiredClientVersion, 5);
        EXPECT_EQ(good->scrambler.addend, 3);
    }
    for (const auto& c : cases) {
        // Each round reuses one path; opening the stream truncates the file, so nothing of the
        // previous case is left in it.
        const auto path = dir.path() / "editions.json";
        std::ofstream(path) << c.json;
        // Fresh for each case, so a text found in it was set by this case's refusal.
        std::string error;
        EXPECT_FALSE(loadEditionServerSettings(path, 4, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    std::string error;
    EXPECT_FALSE(loadEditionServerSettings(dir.path() / "missing.json", 4, error));
}

}  // namespace
}  // namespace pelora::server
