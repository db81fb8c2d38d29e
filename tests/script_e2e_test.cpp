// Automation scripts run by the real client against the real server, both in this process over
// loopback: the example scripts of resources/scripts/ (each keeps its last screenshot in the
// build tree), and how a script fails, waits and keeps passwords to itself.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/game_main.h"
#include "app/saved_login.h"
#include "app/scene_ids.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "app/session/session_recorder.h"
#include "app/session/session_replayer.h"
#include "app/startup/control_socket.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch_testing.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/platform/user_settings.h"
#include "engine/render/image.h"
#include "net/session_file.h"
#include "scenes/channel/channel_holdem.h"
#include "server/server_config.h"
#include "server/testing/lobby_fixture.h"
#include "server/testing/quick_tables.h"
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

// The screen, as a dump, each time it changes, with the frame (counted from the start of the
// session) it was seen before.
class ScreenHistory {
public:
    void look(uint32_t frame) {
        const auto& scene = engine::Director::instance().runningScene();
        std::string dump = scene ? engine::testing::screenDump(*scene) : std::string();
        if (screens_.empty() || screens_.back().second != dump) {
            screens_.emplace_back(frame, std::move(dump));
        }
    }
    const std::vector<std::pair<uint32_t, std::string>>& screens() const { return screens_; }

private:
    std::vector<std::pair<uint32_t, std::string>> screens_;
};

class ScriptE2E : public pelora::server::testing::LobbyFixture {
protected:
    // The shipped edition's server with demo tables in every lobby, and the client of this
    // process against it; `savedLogin`: the client logs in by itself, as `./dev run`'s does.
    // `dismissNotices`: the harness closes the notices of a first visit; the example scripts
    // close them themselves, as they must under `./dev run`.
    void startWithClient(bool savedLogin, bool dismissNotices = true) {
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
        options.dismissNotices = dismissNotices;
        // The notices of the session's first channel visit show, as in a fresh `pelora`.
        CChannel_Holdem::resetProcessFlagsForTesting();
        if (savedLogin) {
            options.savedId = "player01";
            options.savedPassword = kPlayerPassword;
        }
        client_ = std::make_unique<ClientHarness>(options);
    }

    // The server deals Hold'em to the tables players make, with two bots that join and act at
    // once, and short pauses: a hand takes a few seconds of frames.
    void dealWithBots() {
        pelora::server::testing::dealHoldemQuickly(config_.tables,
                                                   std::chrono::milliseconds(2'000));
    }

    // The server deals Big Two to the tables players make: three bots that sit down and play
    // at once, short pauses, and turns of half a second, so that the table's timer plays a
    // player's turns quickly (the client's bar still shows 15 s).
    void dealBigTwoWithBots() {
        pelora::server::testing::dealBigTwoQuickly(config_.tables, std::chrono::milliseconds(500));
        config_.tables.bigTwo.turnGrace = std::chrono::milliseconds(100);
    }

    // Runs the script frame by frame in the harness's loop until it ends (its waits bound it).
    // `beforeFrame`: called after the script's lines of each frame, before the frame runs.
    ScriptRun run(std::string_view source, const script::Environment& environment,
                  const std::function<void()>& beforeFrame) {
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
            if (beforeFrame) {
                beforeFrame();
            }
            client_->advance(1);
        }
        client_->main().setReceiveObserver(nullptr);
        client_->alsoTellLogLines(nullptr);
        result.state = runner.state();
        result.error = runner.error();
        return result;
    }

    ScriptRun run(std::string_view source, const script::Environment& environment) {
        return run(source, environment, nullptr);
    }
    ScriptRun run(std::string_view source) { return run(source, variables()); }

    static std::string example(const std::string& name) {
        return engine::TestTempDir::read(std::string(PELORA_RESOURCE_DIR) + "/scripts/" + name);
    }
    ScriptRun runExample(const std::string& name) { return run(example(name), variables()); }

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

    // Runs `source` against the real server with a recording on: the screens it met, and the
    // file's bytes. The client and the server are gone afterwards.
    void recordSession(std::string_view source, ScreenHistory& screens, std::string& bytes) {
        const engine::TestTempDir files;
        const std::string file = files / "session.rec";
        std::string error;
        auto recorder = session::SessionRecorder::start(file, error);
        ASSERT_TRUE(recorder) << error;
        const uint64_t start = session::directorFrames();
        const ScriptRun result =
            run(source, variables(), [&] { screens.look(session::framesSince(start)); });
        ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
        screens.look(session::framesSince(start));
        ASSERT_TRUE(recorder->finish());
        bytes = engine::TestTempDir::read(file);
        client_.reset();
        stopServer();
    }

    // A fresh client, without a server, plays the session back: the screens it met.
    void replaySession(const std::string& bytes, ScreenHistory& screens) {
        auto parsed = session_file::parse(
            std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(std::holds_alternative<session_file::Session>(parsed))
            << std::get<std::string>(parsed);
        // Its notices are closed by the recorded taps: the harness must not close them too.
        ClientOptions options;
        options.dismissNotices = false;
        // A fresh process, as `pelora --replay` is: the first visit's notices show again.
        CChannel_Holdem::resetProcessFlagsForTesting();
        client_ = std::make_unique<ClientHarness>(options);
        session::SessionReplayer replayer(std::get<session_file::Session>(std::move(parsed)));
        const uint64_t start = session::directorFrames();
        while (replayer.beforeFrame() == session::SessionReplayer::State::Running) {
            screens.look(session::framesSince(start));
            client_->advance(1);
        }
        ASSERT_EQ(replayer.state(), session::SessionReplayer::State::Done) << replayer.error();
        screens.look(session::framesSince(start));
        // Nothing went anywhere: there is no server.
        EXPECT_EQ(client_->sent().size(), 0u);
    }

    static void expectSameScreens(const ScreenHistory& recorded, const ScreenHistory& replayed) {
        const auto& want = recorded.screens();
        const auto& got = replayed.screens();
        for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
            ASSERT_EQ(got[i].first, want[i].first) << "screen " << i << " came at another frame";
            ASSERT_EQ(got[i].second, want[i].second)
                << "screen " << i << ", frame " << want[i].first;
        }
        EXPECT_EQ(got.size(), want.size());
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
    ASSERT_NO_FATAL_FAILURE(startWithClient(true, false));
    std::filesystem::remove("channel.png");
    const ScriptRun result = runExample("channel.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    expectScreenshot("channel.png");
}

TEST_F(ScriptE2E, TheLobbyScriptPagesMakesATableAndLeavesIt) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(true, false));
    std::filesystem::remove("lobby.png");
    const ScriptRun result = runExample("lobby.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    EXPECT_NE(client_->main().m_Room.number, 0u) << "the table was made";
    expectScreenshot("lobby.png");
}

TEST_F(ScriptE2E, TheHoldemScriptPlaysAHandAgainstTheBotsAndLeaves) {
    dealWithBots();
    ASSERT_NO_FATAL_FAILURE(startWithClient(true, false));
    std::filesystem::remove("holdem.png");
    const ScriptRun result = runExample("holdem.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    EXPECT_GE(counters().handsSettled.load(), 1u) << "a hand was dealt and settled";
    EXPECT_EQ(counters().tableEventsRefused.load(), 0u) << "the script's action was legal";
    expectScreenshot("holdem.png");
}

TEST_F(ScriptE2E, TheBigTwoScriptSortsRaisesACardAndLeavesAfterTheGame) {
    dealBigTwoWithBots();
    ASSERT_NO_FATAL_FAILURE(startWithClient(true, false));
    std::filesystem::remove("bigtwo.png");
    const ScriptRun result = runExample("bigtwo.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    EXPECT_GE(counters().handsSettled.load(), 1u) << "a game was dealt and settled";
    EXPECT_EQ(counters().tableEventsRefused.load(), 0u);
    EXPECT_EQ(client_->main().m_CurSceneId, kSceneLobby);
    expectScreenshot("bigtwo.png");
}

TEST_F(ScriptE2E, TheDialogsScriptOpensAndClosesEachDialogOfTheChannel) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(true, false));
    std::filesystem::remove("dialogs.png");
    const ScriptRun result = runExample("dialogs.script");
    ASSERT_EQ(result.state, ScriptRunner::State::Passed) << result.error << "\n" << describe();
    expectScreenshot("dialogs.png");
}

// The whole Hold'em session recorded against the real server, then replayed by a fresh client
// without one: every screen the recording met comes back, at the same frame.
TEST_F(ScriptE2E, ARecordedHoldemSessionReplaysToTheSameScreensFrameForFrame) {
    dealWithBots();
    ASSERT_NO_FATAL_FAILURE(startWithClient(true, false));
    ScreenHistory recorded;
    std::string bytes;
    ASSERT_NO_FATAL_FAILURE(recordSession(example("holdem.script"), recorded, bytes));
    auto parsed = session_file::parse(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(std::holds_alternative<session_file::Session>(parsed));
    const auto& session = std::get<session_file::Session>(parsed);
    EXPECT_EQ(session.savedLoginId, "player01");
    const auto received = std::count_if(
        session.records.begin(), session.records.end(),
        [](auto& r) { return std::holds_alternative<session_file::Received>(r.event); });
    EXPECT_GT(received, 20);
    ASSERT_GT(recorded.screens().size(), 10u);

    ScreenHistory replayed;
    ASSERT_NO_FATAL_FAILURE(replaySession(bytes, replayed));
    expectSameScreens(recorded, replayed);
    EXPECT_EQ(client_->main().m_CurSceneId, kSceneLobby);
}

// The server goes away in the middle of a session: the recording keeps the notice of the lost
// connection, and the replay shows the same box at the same frame.
TEST_F(ScriptE2E, ALostConnectionIsRecordedAndReplayedAsItsNotice) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(true));
    const engine::TestTempDir files;
    std::string error;
    auto recorder = session::SessionRecorder::start(files / "lost.rec", error);
    ASSERT_TRUE(recorder) << error;
    const uint64_t start = session::directorFrames();
    ScreenHistory recorded;
    const auto look = [&] { recorded.look(session::framesSince(start)); };
    ASSERT_EQ(run("wait-screen channel 30\n", variables(), look).state, ScriptRunner::State::Passed)
        << describe();
    stopServer();
    for (int frame = 0; frame < 600 && !client_->messageBox(); ++frame) {
        look();
        client_->advance(1);
    }
    ASSERT_TRUE(client_->messageBox()) << describe();
    const std::string shown = *client_->messageBox();
    look();
    ASSERT_TRUE(recorder->finish());
    client_.reset();

    const std::string bytes = engine::TestTempDir::read(files / "lost.rec");
    auto parsed = session_file::parse(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(std::holds_alternative<session_file::Session>(parsed));
    const auto& records = std::get<session_file::Session>(parsed).records;
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](auto& r) {
                                const auto* notice = std::get_if<session_file::Notice>(&r.event);
                                return notice && notice->code == 1;
                            }),
              1);
    ScreenHistory replayed;
    ASSERT_NO_FATAL_FAILURE(replaySession(bytes, replayed));
    expectSameScreens(recorded, replayed);
    EXPECT_EQ(client_->messageBox(), shown);
}

// Typed into the login form, the password reaches the file only as its mask, one star a
// character; the replay types the mask, shows the same screens and logs in all the same (the
// server's answers are in the file), and saves no login.
TEST_F(ScriptE2E, ARecordingKeepsATypedPasswordAsItsMaskOnly) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(false));
    ScreenHistory recorded;
    std::string bytes;
    ASSERT_NO_FATAL_FAILURE(recordSession(example("entry.script"), recorded, bytes));
    EXPECT_EQ(bytes.find(kPlayerPassword), std::string::npos);
    auto parsed = session_file::parse(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(std::holds_alternative<session_file::Session>(parsed));
    const auto& session = std::get<session_file::Session>(parsed);
    EXPECT_EQ(session.savedLoginId, "");
    std::vector<std::string> typed;
    for (const auto& record : session.records) {
        if (const auto* text = std::get_if<session_file::Text>(&record.event);
            text && text->action == session_file::TextAction::Insert) {
            typed.push_back(text->path + " " + text->text);
        }
    }
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_THAT(typed[0], testing::EndsWith("edit_ID player01"));
    EXPECT_THAT(typed[1],
                testing::EndsWith("edit_PWD " + std::string(std::strlen(kPlayerPassword), '*')));

    ScreenHistory replayed;
    ASSERT_NO_FATAL_FAILURE(replaySession(bytes, replayed));
    expectSameScreens(recorded, replayed);
    EXPECT_EQ(client_->main().m_CurSceneId, kSceneChannel);
    EXPECT_EQ(engine::UserSettings::instance().getStringForKey(kSavedUserIdKey, ""), "");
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

// A tool on the control socket: connects, sends lines, reads what comes back.
class ControlClient {
public:
    explicit ControlClient(const std::string& path) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        connected_ =
            ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~ControlClient() { close(); }
    // Sends nothing more; the answers still come.
    void shutDownSending() const { ::shutdown(fd_, SHUT_WR); }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ControlClient(const ControlClient&) = delete;
    ControlClient& operator=(const ControlClient&) = delete;

    bool connected() const { return connected_; }
    void send(const std::string& text) const {
        ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }
    // Everything received so far.
    const std::string& received() {
        char buffer[4096];
        ssize_t got = 0;
        while ((got = ::recv(fd_, buffer, sizeof buffer, 0)) > 0) {
            received_.append(buffer, static_cast<size_t>(got));
        }
        return received_;
    }
    size_t answers() {
        size_t count = 0;
        std::string_view text = received();
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find('\n', at);
            if (end == std::string_view::npos) {
                break;
            }
            const std::string_view line = text.substr(at, end - at);
            count += line == "ok" || line.rfind("error: ", 0) == 0 ? 1 : 0;
            at = end + 1;
        }
        return count;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string received_;
};

class ControlSocketE2E : public ScriptE2E {
protected:
    std::unique_ptr<script::ControlSocket> openControl(const std::string& path) {
        std::string error;
        auto control = script::ControlSocket::open(path, error);
        EXPECT_TRUE(control) << error;
        return control;
    }

    // Runs frames, polling the socket, until `client` has `count` answers.
    bool answered(script::ControlSocket& control, ControlClient& client, size_t count) {
        client_->alsoTellLogLines(
            [&](std::string_view line) { control.runner().noteLogLine(line); });
        const bool done = client_->advanceUntil([&] {
            control.poll();
            return client.answers() >= count;
        });
        client_->alsoTellLogLines(nullptr);
        return done;
    }

    engine::TestTempDir runtimeDir_;  // 0700, as a user's runtime directory is
};

// Lines are answered in the order they came, each when it ends; a failing or unreadable line
// is told with its number and the connection goes on.
TEST_F(ControlSocketE2E, CommandsComeOverTheSocketAndAreAnsweredInOrder) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(false));
    const std::string path = runtimeDir_ / "pelora.control";
    auto control = openControl(path);
    ASSERT_TRUE(control);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    ControlClient tool(path);
    ASSERT_TRUE(tool.connected());
    tool.send("wait-screen login 30\nassert-visible no_such_widget\n# a comment\nclick login\n");
    tool.send("type edit_PWD ${PELORA_PASSWORD_NOT_SET}\nassert-visible edit_ID\ndump\n");
    ASSERT_TRUE(answered(*control, tool, 6)) << tool.received() << describe();
    const std::string& got = tool.received();
    const std::string head =
        "ok\n"
        "error: script:2: assert-visible no_such_widget: no widget there\n"
        "error: script:4: unknown command \"click\"\n"
        "error: script:5: ${PELORA_PASSWORD_NOT_SET} is not set\n"
        "ok\n";
    ASSERT_EQ(got.substr(0, head.size()), head);
    EXPECT_THAT(got.substr(head.size()), HasSubstr("edit_ID TextField"));
    EXPECT_EQ(got.substr(got.size() - 3), "ok\n");

    // One connection at a time: the next waits until this one has gone, then counts its
    // lines from 1.
    ControlClient second(path);
    ASSERT_TRUE(second.connected());
    second.send("wait-message OP_SC_LOGON_PROOF 0.1\n");
    client_->advance(3);
    control->poll();
    EXPECT_EQ(second.answers(), 0u) << second.received();
    tool.close();
    second.shutDownSending();
    ASSERT_TRUE(answered(*control, second, 1)) << second.received();
    EXPECT_EQ(second.received(),
              "error: script:1: wait-message OP_SC_LOGON_PROOF: no such message after 0.1 s\n");
}

TEST_F(ControlSocketE2E, ADirectoryOthersCanReachIsRefused) {
    ASSERT_NO_FATAL_FAILURE(startWithClient(false));
    ASSERT_EQ(::chmod(runtimeDir_.path().c_str(), 0755), 0);
    std::string error;
    EXPECT_FALSE(script::ControlSocket::open(runtimeDir_ / "pelora.control", error));
    EXPECT_THAT(error, HasSubstr("open to other users"));
    EXPECT_FALSE(std::filesystem::exists(runtimeDir_ / "pelora.control"));
}

}  // namespace
