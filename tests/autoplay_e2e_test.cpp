// The self-playing client as a player starts it: the real `pelora` binary, headless, against the
// real server with its dealers and bots, logged in by the saved login of its profile: Hold'em
// hands, then Big Two games. Its session is recorded on the way, and the recording replays
// without a server and reads in the wire dump tool.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/test_temp_dir.h"
#include "server/server_config.h"
#include "server/testing/lobby_fixture.h"
#include "server/testing/quick_tables.h"

namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPassword = "autoplay-pw-31";

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

class AutoplayE2E : public pelora::server::testing::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        std::string error;
        const auto settings =
            pelora::server::loadEditionServerSettings(config_.settingsPath, 4, error);
        ASSERT_TRUE(settings) << error;
        config_.edition = 4;
        config_.requiredClientVersion = settings->requiredClientVersion;
        config_.scrambler = settings->scrambler;
        pelora::server::testing::dealHoldemQuickly(config_.tables,
                                                   std::chrono::milliseconds(5'000));
        // Three bots at the Big Two table, short pauses; the turn keeps the 15 s the client's
        // bar shows.
        config_.tables.bigTwoDealer = true;
        auto& bigTwo = config_.tables.bigTwo;
        bigTwo.startDelay = std::chrono::milliseconds(200);
        bigTwo.resultPause = std::chrono::milliseconds(400);
        bigTwo.dealGrace = std::chrono::milliseconds(300);
        addAccount("player01", "Player", kPassword);
        setBalance(userIdOf("player01"), pelora::server::BalanceKind::Silver, 900'000'000);
        startServer();
    }

    // A profile with a saved login, as `./dev run` makes one: the ID in the settings, the
    // password in the file backend of protected storage.
    std::string profileWithSavedLogin() {
        std::string profile = files_ / "profile";
        std::filesystem::create_directories(profile + "/secrets");
        std::filesystem::permissions(profile, std::filesystem::perms::owner_all);
        std::filesystem::permissions(profile + "/secrets", std::filesystem::perms::owner_all);
        files_.write("profile/settings.json", "{\n  \"PeloraUserID\": \"player01\"\n}\n");
        files_.write("profile/secrets/PeloraUserPWD", kPassword);
        std::filesystem::permissions(
            profile + "/secrets/PeloraUserPWD",
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        return profile;
    }

    ProgramRun run(const std::string& program, const std::string& arguments,
                   const std::string& profile) {
        const std::string out = files_ / "out";
        const std::string err = files_ / "err";
        const std::string command =
            "env -u DISPLAY -u WAYLAND_DISPLAY -u PELORA_SERVER "
            "PELORA_SECRET_FILE=1 PELORA_USER_DIR='" +
            profile + "' timeout 500 " + program + " " + arguments + " >'" + out + "' 2>'" + err +
            "' </dev/null";
        ProgramRun result;
        const int status = std::system(command.c_str());
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = engine::TestTempDir::read(out);
        result.err = engine::TestTempDir::read(err);
        return result;
    }

    engine::TestTempDir files_;
};

TEST_F(AutoplayE2E, PlaysHoldemThenBigTwoWithTheTablesButtonsAndItsRecordingReplays) {
    const std::string session = files_ / "autoplay.rec";
    const ProgramRun played =
        run(PELORA_CLIENT_BINARY,
            "--headless --server 127.0.0.1:" + std::to_string(server_->port()) +
                " --autoplay 2 --record '" + session + "'",
            profileWithSavedLogin());
    ASSERT_EQ(played.exitCode, 0) << played.out << played.err;
    // In this order: the Hold'em hands, the way to the Big Two table, its games, the end.
    size_t at = 0;
    for (const char* line :
         {"autoplay: 2 Hold'em hands against the server's bots\n",
          "autoplay: hand 1 of 2 played, stack ", "autoplay: hand 2 of 2 played",
          "autoplay: leaving the table\n", "autoplay: 2 Big Two games against the server's bots\n",
          "autoplay: at the table, ", "autoplay: game 1 of 2 played, stack ",
          "autoplay: game 2 of 2 played", "autoplay: leaving the table\n",
          "autoplay: done, hands played 2, games played 2, balance "}) {
        const size_t found = played.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing after offset " << at << ": " << line << "\n"
                                            << played.out;
        at = found;
    }
    EXPECT_THAT(played.out, HasSubstr(" silver, "));
    // Each game was played with the table's cards and buttons, not left to the turn timer.
    EXPECT_THAT(played.out, ContainsRegex("game 1 of 2 played, stack [0-9,]+K at the table, "
                                          "presses [1-9][0-9]*, errors 0"));
    EXPECT_THAT(played.out, Not(HasSubstr("errors 1")));
    // Two Hold'em hands and two Big Two games settled, at least (the bots may finish one more
    // while the exit waits).
    EXPECT_GE(counters().handsSettled.load(), 4u);
    EXPECT_EQ(counters().tableEventsRefused.load(), 0u) << "every press was a legal action";
    EXPECT_THAT(played.out + played.err, Not(HasSubstr(kPassword)));

    // The recording: this user's only, no password in it, and it plays back without a server.
    struct stat info {};
    ASSERT_EQ(::stat(session.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_THAT(engine::TestTempDir::read(session), Not(HasSubstr(kPassword)));
    stopServer();
    const std::string replayProfile = files_ / "replay-profile";
    std::filesystem::create_directories(replayProfile);
    const ProgramRun replayed =
        run(PELORA_CLIENT_BINARY, "--headless --replay '" + session + "'", replayProfile);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.err;
    EXPECT_THAT(replayed.err, HasSubstr("replay: done at frame"));
    EXPECT_THAT(replayed.err, HasSubstr("ConnectServer: offline (a replay), no connection"));

    const ProgramRun dumped = run(PELORA_WIREDUMP_BINARY, "'" + session + "'", replayProfile);
    EXPECT_EQ(dumped.exitCode, 0) << dumped.out;
    EXPECT_THAT(dumped.out, HasSubstr("session version 1, saved login player01"));
    EXPECT_THAT(dumped.out, HasSubstr("< OP_SC_ROOM_END_ROUND"));
    EXPECT_THAT(dumped.out, HasSubstr("< OP_SC_ROOM_TURN_SLOT"));
    EXPECT_THAT(dumped.out, HasSubstr(" touch ended "));
}

// Silver that covers no table ends the autoplay in the lobby with its reason and status 5,
// before anything is paid.
TEST_F(AutoplayE2E, ABalanceThatCoversNoTableEndsTheAutoplayWithItsReason) {
    setBalance(userIdOf("player01"), pelora::server::BalanceKind::Silver, 10'000);
    const ProgramRun played =
        run(PELORA_CLIENT_BINARY,
            "--headless --server 127.0.0.1:" + std::to_string(server_->port()) + " --autoplay 1",
            profileWithSavedLogin());
    EXPECT_EQ(played.exitCode, 5) << played.out << played.err;
    EXPECT_THAT(played.out, HasSubstr("autoplay: 1 Hold'em hand against the server's bots\n"));
    EXPECT_THAT(played.err, HasSubstr("pelora: autoplay: the balance, 10,000 silver, does not "
                                      "cover a Hold'em table (20,000 silver)"));
    EXPECT_EQ(counters().handsSettled.load(), 0u);
}

// A file that is not a whole session is refused before the client starts, naming the offset.
TEST_F(AutoplayE2E, ACutSessionFileIsRefusedBeforeTheClientStarts) {
    const std::string cut =
        files_.write("cut.rec", std::string("PELOSESS\x01\x00\x00\x00\x00", 13));
    const ProgramRun replayed =
        run(PELORA_CLIENT_BINARY, "--headless --replay '" + cut + "'", files_.path());
    EXPECT_EQ(replayed.exitCode, 4);
    EXPECT_THAT(replayed.err, HasSubstr("pelora: session file: offset 12: the header ends early"));
    EXPECT_THAT(replayed.err, Not(HasSubstr("Edition"))) << "the client started";
}

}  // namespace
