// Automation scripts run by the real client against the real server, both in this process over
// loopback: the example scripts of resources/scripts/ (each keeps its last screenshot in the
// build tree), and how a script fails, waits and keeps passwords to itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/game_main.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/render/image.h"
#include "server/server_config.h"
#include "server/testing/lobby_fixture.h"
#include "tests/client_harness.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using script::ScriptRunner;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kPlayerPassword = "pw-for-scripts-77";

struct ScriptRun {
    ScriptRunner::State state = ScriptRunner::State::Running;
    std::string error;
    std::string printed;
};

class ScriptE2E : public pelora::server::testing::LobbyFixture {
protected:
    // The shipped edition's server with demo tables in every lobby, and the client of this
    // process against it; `savedLogin`: the client logs in by itself, as `./dev run`'s does.
    void startWithClient(bool savedLogin) {
        std::string error;
        const auto settings =
            pelora::server::loadEditionServerSettings(config_.settingsPath, 4, error);
        ASSERT_TRUE(settings) << error;
        config_.edition = 4;
        config_.requiredClientVersion = settings->requiredClientVersion;
        config_.scrambler = settings->scrambler;
        config_.lobby.demoTablesPerLobby = 2;
        addAccount("player01", "Player", kPlayerPassword);
        for (auto kind :
             {pelora::server::BalanceKind::Money, pelora::server::BalanceKind::Silver}) {
            setBalance(userIdOf("player01"), kind, 900'000'000);
        }
        startServer();

        ClientOptions options;
        options.serverPort = server_->port();
        if (savedLogin) {
            options.savedId = "player01";
            options.savedPassword = kPlayerPassword;
        }
        client_ = std::make_unique<ClientHarness>(options);
    }

    // Runs the script frame by frame in the harness's loop until it ends (its waits bound it).
    ScriptRun run(std::string_view source, const script::Environment& environment) {
        auto parsed = script::parseScript(source, environment);
        if (auto* error = std::get_if<script::ParseError>(&parsed)) {
            ADD_FAILURE() << error->message;
            return {};
        }
        ScriptRun result;
        ScriptRunner runner(std::get<script::Script>(std::move(parsed)),
                            [&](std::string_view text) { result.printed += text; });
        client_->alsoTellLogLines([&](std::string_view line) { runner.noteLogLine(line); });
        client_->main().setReceiveObserver([&](uint16_t opcode) { runner.noteMessage(opcode); });
        while (runner.step() == ScriptRunner::State::Running) {
            client_->advance(1);
        }
        client_->main().setReceiveObserver(nullptr);
        client_->alsoTellLogLines(nullptr);
        result.state = runner.state();
        result.error = runner.error();
        return result;
    }

    ScriptRun run(std::string_view source) { return run(source, variables()); }

    ScriptRun runExample(const std::string& name) {
        const std::string path = std::string(PELORA_RESOURCE_DIR) + "/scripts/" + name;
        return run(engine::TestTempDir::read(path), variables());
    }

    script::Environment variables() const {
        std::map<std::string, std::string> values = {{"PELORA_ID", "player01"},
                                                     {"PELORA_PASSWORD", kPlayerPassword},
                                                     {"DIR", client_->userDir()}};
        return [values](const std::string& name) {
            auto found = values.find(name);
            return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
    }

    // The screenshot a script left in the working directory (the build tree): a whole frame
    // that is not all one colour.
    static void expectScreenshot(const std::string& file) {
        ASSERT_TRUE(std::filesystem::exists(file)) << file;
        const std::string bytes = engine::TestTempDir::read(file);
        const auto image =
            engine::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ASSERT_TRUE(image) << file << " is no PNG";
        EXPECT_EQ(image->width, 1280);
        EXPECT_EQ(image->height, 720);
        bool varied = false;
        for (size_t i = 4; i < image->pixels.size() && !varied; i += 4) {
            varied = std::memcmp(&image->pixels[i], &image->pixels[0], 3) != 0;
        }
        EXPECT_TRUE(varied) << file << " is one flat colour";
    }

    std::string describe() const { return client_ ? client_->describe() : std::string(); }

    std::unique_ptr<ClientHarness> client_;
};

TEST_F(ScriptE2E, TheEntryScriptLogsInThroughTheFormAndNeverShowsThePassword) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(false));
    std::filesystem::remove("entry.png");
    const ScriptRun result = runExample("entry.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    EXPECT_EQ(client_->main().m_LoggedIn, 1);
    EXPECT_THAT(result.printed, HasSubstr("edit_ID TextField \"player01\""));
    EXPECT_THAT(result.printed, Not(HasSubstr(kPlayerPassword)));
    EXPECT_THAT(client_->whereInTheClear(kPlayerPassword), IsEmpty());
    expectScreenshot("entry.png");
}

TEST_F(ScriptE2E, TheChannelScriptGoesIntoALobbyAndBack) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(true));
    std::filesystem::remove("channel.png");
    const ScriptRun result = runExample("channel.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    expectScreenshot("channel.png");
}

TEST_F(ScriptE2E, TheLobbyScriptPagesMakesATableAndLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(true));
    std::filesystem::remove("lobby.png");
    const ScriptRun result = runExample("lobby.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    EXPECT_NE(client_->main().m_Room.number, 0u) << "the table was made";
    expectScreenshot("lobby.png");
}

// Each failure stops the script at its line, says what was wrong, and runs nothing after it.
TEST_F(ScriptE2E, AFailingLineStopsTheScriptAndIsNamed) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(false));
    ASSERT_EQ(run("wait-screen login 30\nwait-widget edit_ID\n").state, ScriptRunner::State::Passed)
        << describe();
    struct Case {
        std::string source;
        std::string error;
    };
    const Case cases[] = {
        {"wait-widget edit_ID\nwait-widget no_such_widget 0.25\ntap login\n",
         "script:2: wait-widget no_such_widget: not there after 0.25 s"},
        {"wait-screen lobby 0.1\n", "script:1: wait-screen lobby: not shown (the screen is login)"},
        {"tap no_such_button\n", "script:1: tap no_such_button: no widget there after 10 s"},
        {"type login something\n", "script:1: type login: a Button is no text field"},
        {"drag edit_ID 50\n", "script:1: drag edit_ID: a TextField is no slider"},
        {"assert-text login \"Not its title\"\n", "script:1: assert-text login: the text is \""},
        {"assert-hidden edit_ID\n", "script:1: assert-hidden edit_ID: visible"},
        {"assert-visible nowhere\n", "script:1: assert-visible nowhere: no widget there"},
        {"assert-text edit_PWD \"\"\n",
         "script:1: assert-text edit_PWD: a password field's text is never shown"},
        // The runner's own line names the text it waits for; it must not count as the log line.
        {"wait-log \"a line nobody logs\" 0.2\n",
         "script:1: wait-log a line nobody logs: no such log line after 0.2 s"},
        {"wait-message OP_SC_MAKE_ROOM 0.2\n",
         "script:1: wait-message OP_SC_MAKE_ROOM: no such message after 0.2 s"},
        {"screenshot " + client_->userDir() + "/missing/shot.png\n", "script:1: screenshot "},
    };
    for (const Case& c : cases) {
        const ScriptRun result = run(c.source);
        EXPECT_EQ(result.state, ScriptRunner::State::Failed) << c.source;
        EXPECT_EQ(result.error.substr(0, c.error.size()), c.error) << c.source;
    }
    // Nothing ran after the failing line: the login button was never tapped.
    EXPECT_EQ(client_->main().m_LoggedIn, 0);
}

// A message or log line that arrived while an earlier line was still waiting is found by a
// later wait; each one satisfies one wait only.
TEST_F(ScriptE2E, WaitsFindWhatArrivedWhileEarlierLinesWaited) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(true));
    const ScriptRun result =
        run("wait-screen channel 30\n"
            "wait-message OP_SC_LOGON_CHALLENGE\n"
            "wait-log \"UserID : player01\"\n"
            "wait-message OP_SC_LOGON_PROOF\n");
    EXPECT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();

    const ScriptRun again = run("wait-message OP_SC_LOGON_PROOF 0.3\n");
    EXPECT_EQ(again.state, ScriptRunner::State::Failed) << "the proof came once";
}

TEST_F(ScriptE2E, DumpsAndLogsMaskWhatIsTypedIntoPasswordFields) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(false));
    const ScriptRun result =
        run("wait-screen login 30\n"
            "type edit_ID ${PELORA_ID}\n"
            "type edit_PWD ${PELORA_PASSWORD}\n"
            "type edit_PWD ${PELORA_PASSWORD}\n"  // typing again replaces the text
            "dump\n"
            "dump ${DIR}/screen.txt\n"
            "assert-text edit_ID player01\n");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    EXPECT_THAT(result.printed, HasSubstr("edit_PWD TextField"));
    EXPECT_EQ(engine::TestTempDir::read(client_->userDir() + "/screen.txt"), result.printed);
    // Every log line, host call, file of the user directory (the dump among them), the screen.
    EXPECT_THAT(client_->whereInTheClear(kPlayerPassword), IsEmpty());
    EXPECT_THAT(client_->logLines(), testing::Contains("script:3: type edit_PWD ***"));
}

}  // namespace
