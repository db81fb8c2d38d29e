// The real client against the real server: both in this process, talking over loopback with
// the shipped edition's scrambler constants, the server's accounts in a real SQLite file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/platform/user_settings.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "net/messages/game_kinds.h"
#include "net/opcodes.h"
#include "net/wire_trace.h"
#include "rules/money_text.h"
#include "scenes/lobby/lobby_holdem.h"
#include "server/account_admin.h"
#include "server/game_server.h"
#include "server/server_config.h"
#include "server/store/account_store.h"
#include "tests/client_harness.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using pelora::server::AccountStore;
using pelora::server::GameServer;
using pelora::server::ServerConfig;

// A server of the shipped edition on a free loopback port, run on its own thread.
class LocalServer {
public:
    // Loads the settings into config_ but starts nothing, so accounts can be added to the database
    // file first. A failure is thrown because a fatal gtest assertion cannot be used in a
    // constructor.
    explicit LocalServer(const std::filesystem::path& databasePath) {
        // Port 0 lets the system pick a free port; start() hands the real one to the test.
        config_.port = 0;
        config_.databasePath = databasePath;
        std::string error;
        auto edition =
            pelora::server::loadEditionServerSettings(config_.settingsPath, config_.edition, error);
        if (!edition) {
            throw std::runtime_error("edition settings: " + error);
        }
        // The version and the scrambler constants must be those of the edition the client was
        // built for, or the two ends could not talk to each other.
        config_.requiredClientVersion = edition->requiredClientVersion;
        config_.scrambler = edition->scrambler;
    }
    // A failed ASSERT leaves the test early, so the shutdown has to happen here: destroying a
    // std::thread that is still joinable ends the whole process.
    ~LocalServer() { stop(); }

    // Writes through a store of its own on the same file, closed again on return. The result is an
    // error text, empty on success, which is why the tests compare it with "".
    std::string addAccount(const std::string& id, const std::string& nick,
                           const std::string& password) {
        auto store = AccountStore::open(config_.databasePath);
        return pelora::server::addOperatorAccount(*store, id, nick, password);
    }

    // Must not be called again before stop(): it would replace a server whose run() is still going
    // and assign over a joinable thread.
    uint16_t start() {
        server_ = std::make_unique<GameServer>(config_, AccountStore::open(config_.databasePath));
        // The new thread reaches the server through this object, so server_ has to stay set until
        // the thread is joined.
        thread_ = std::thread([this] { server_->run(); });
        return server_->port();
    }

    // The order matters: run() is told to end, the thread is joined, and then the server is
    // destroyed, since run() still uses it until the join. A second call finds server_ null and
    // does nothing, so the destructor may follow an explicit stop.
    void stop() {
        if (server_) {
            server_->stop();
            thread_.join();
            server_.reset();
        }
    }

private:
    ServerConfig config_;
    // Null before start() and after stop(); stop() takes this as the sign that there is a thread
    // to join.
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
};

// With a saved login the client logs in by itself, so a test using these options waits for the
// result without touching the form.
ClientOptions savedLoginAgainst(uint16_t port, const std::string& id, const std::string& pw) {
    ClientOptions options;
    options.serverPort = port;
    options.savedId = id;
    options.savedPassword = pw;
    return options;
}

// A pending scene counts too, so this can be true before the channel screen is up. Tests that go
// on to tap its widgets wait for m_CurSceneId instead.
bool reachedTheChannelScreen(const CGameMain& main) {
    return main.m_LoggedIn == 1 &&
           (main.m_CurSceneId == kSceneChannel || main.m_PendingSceneId == kSceneChannel);
}

// Each test gets a new fixture, hence an empty database: two tests can both add "player03". The
// client is a local of the test body and is gone before the server stops.
class RealServerE2E : public ::testing::Test {
protected:
    // Declared before server_, whose initialiser needs the path. Destruction runs the other way
    // round, so the server has closed down before its directory goes.
    engine::TestTempDir serverDir_;
    LocalServer server_{std::filesystem::path(serverDir_.path()) / "accounts.db"};
};

TEST_F(RealServerE2E, ASavedAccountLogsInAndReachesTheChannelScreen) {
    // Mixed case and a byte above 0x7F: the proof upper-cases ASCII only, on both sides.
    const std::string password = "s3cret-\xEA\xB0\x80pw";
    ASSERT_EQ(server_.addAccount("player01", "Player", password), "");
    const uint16_t port = server_.start();

    ClientHarness client(savedLoginAgainst(port, "player01", password));
    ASSERT_TRUE(client.advanceUntil([&] { return reachedTheChannelScreen(client.main()); }))
        << client.describe();
    // The client was given an ID and a password but no nickname, so this value can only have come
    // from the server.
    EXPECT_EQ(client.main().My_Infomation.nickname, "Player");
    EXPECT_TRUE(client.whereInTheClear(password).empty());
}

// Both ends trace the same exchange through the same message structs; the secrets stay masked
// (the server runs in this process, so its "wire <" lines sit beside the client's).
TEST_F(RealServerE2E, TheWireTraceShowsBothEndsOfTheLogonWithSecretsMasked) {
    // The destructor switches the trace off even when an ASSERT returns early, so later tests do
    // not run with it. Being declared before the client, the guard also outlives it.
    struct TraceOn {
        TraceOn() { setWireTraceEnabled(true); }
        ~TraceOn() { setWireTraceEnabled(false); }
    } traceOn;
    const std::string password = "trace-pw-42";
    ASSERT_EQ(server_.addAccount("player03", "Tracer", password), "");
    const uint16_t port = server_.start();

    ClientHarness client(savedLoginAgainst(port, "player03", password));
    ASSERT_TRUE(client.advanceUntil([&] { return reachedTheChannelScreen(client.main()); }))
        << client.describe();
    const std::vector<std::string> lines = client.logLines();
    // rfind with position 0 matches at the start of the line or not at all, so this is a "starts
    // with" test and further fields after the prefix do no harm.
    const auto has = [&](const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    // The same message is seen twice: ">" here is the client sending it, "<" in the next check is
    // the server receiving it.
    EXPECT_TRUE(has("wire > OP_CS_LOGON login_id=\"player03\" first=1 second=0"));
    EXPECT_TRUE(has("wire < OP_CS_LOGON login_id=\"player03\""));
    EXPECT_TRUE(has("wire < OP_SC_LOGON_CHALLENGE result=0 challenge=***"));
    EXPECT_TRUE(has("wire > OP_CS_LOGON_PROOF proof=***"));
    EXPECT_TRUE(has("wire < OP_SC_LOGON_PROOF result=0 nickname=\"Tracer\""));
    EXPECT_TRUE(client.whereInTheClear(password).empty());
}

TEST_F(RealServerE2E, AWrongSavedPasswordIsRefusedWithTheServersBox) {
    ASSERT_EQ(server_.addAccount("player02", "Second", "right-password"), "");
    const uint16_t port = server_.start();

    ClientHarness client(savedLoginAgainst(port, "player02", "wrong-password"));
    ASSERT_TRUE(client.advanceUntil([&] { return client.messageBox().has_value(); }))
        << client.describe();
    EXPECT_EQ(client.main().m_LoggedIn, 0);
    // A scene change that has begun but not finished would show here and not yet in m_CurSceneId.
    EXPECT_NE(client.main().m_PendingSceneId, kSceneChannel);
}

// A new player signs up through the dialog (the server checks the ID and the nickname), then
// logs on with the new account through the form.
TEST_F(RealServerE2E, ANewPlayerSignsUpThenLogsOnWithTheNewAccount) {
    // No account is added first, so both names asked for below are free.
    const uint16_t port = server_.start();
    ClientOptions options;
    options.serverPort = port;
    ClientHarness client(options);

    // False both for a popup that does not exist and for one that exists but is hidden.
    auto popupShown = [&](int id) {
        auto popup = client.popup(id);
        return popup && popup->isVisible();
    };
    auto inputBack = [&] { return !client.main().areListenersPaused(); };
    // Compares with a count taken before the tap, so a toast from an earlier step cannot pass for
    // the new one.
    auto toastArrived = [&](size_t before) { return client.toasts().size() > before; };

    ASSERT_TRUE(client.advanceUntil([&] { return popupShown(popup::kLogIn); }))
        << client.describe();
    ASSERT_TRUE(client.tapInPopup(popup::kLogIn, "join")) << client.describe();
    // No frame runs between the tap and this check: the dialog has to open within the tap itself.
    ASSERT_TRUE(popupShown(popup::kMemberJoin));

    // The ID and the nickname are free: the server confirms both.
    size_t toasts = client.toasts().size();
    ASSERT_TRUE(client.typeInPopup(popup::kMemberJoin, "edit_ID", "newplayer7"));
    ASSERT_TRUE(client.tapInPopup(popup::kMemberJoin, "check_ID"));
    ASSERT_TRUE(client.advanceUntil([&] { return toastArrived(toasts) && inputBack(); }))
        << client.describe();
    EXPECT_EQ(client.toasts().back(), "newplayer7" + std::string(shownMessage(kMsgNameAvailable)));

    // Counted afresh: if the count was 0 before the ID check it is 1 now, and the old value would
    // end the next wait at once (1 > 0).
    toasts = client.toasts().size();
    ASSERT_TRUE(client.typeInPopup(popup::kMemberJoin, "edit_Nick", "newnick7"));
    ASSERT_TRUE(client.tapInPopup(popup::kMemberJoin, "check_Nick"));
    ASSERT_TRUE(client.advanceUntil([&] { return toastArrived(toasts) && inputBack(); }))
        << client.describe();
    EXPECT_EQ(client.toasts().back(), "newnick7" + std::string(shownMessage(kMsgNameAvailable)));

    const std::string password = "pass77word";
    ASSERT_TRUE(client.typeInPopup(popup::kMemberJoin, "edit_PWD", password));
    ASSERT_TRUE(client.typeInPopup(popup::kMemberJoin, "edit_PWD_Re", password));
    ASSERT_TRUE(client.typeInPopup(popup::kMemberJoin, "edit_Phone", "99112233"));
    toasts = client.toasts().size();
    ASSERT_TRUE(client.tapInPopup(popup::kMemberJoin, "join_ok"));
    // Success is seen by the dialog closing; the toast is read after that.
    ASSERT_TRUE(client.advanceUntil([&] { return !popupShown(popup::kMemberJoin); }))
        << client.describe();
    EXPECT_EQ(client.toasts().back(), std::string(shownMessage(kMsgSignUpSucceeded)));

    // Now the form logon with the account the server just made.
    ASSERT_TRUE(client.advanceUntil(inputBack)) << client.describe();
    ASSERT_TRUE(client.typeInPopup(popup::kLogIn, "edit_ID", "newplayer7"));
    ASSERT_TRUE(client.typeInPopup(popup::kLogIn, "edit_PWD", password));
    ASSERT_TRUE(client.tapInPopup(popup::kLogIn, "login"));
    ASSERT_TRUE(client.advanceUntil([&] { return reachedTheChannelScreen(client.main()); }))
        << client.describe();
    EXPECT_EQ(client.main().My_Infomation.nickname, "newnick7");
    EXPECT_TRUE(client.whereInTheClear(password).empty());
}

// A channel leads to its lobby, which lists the tables the server seeds, and the lobby's back
// button leads to the channel screen again, whose buttons answer.
TEST_F(RealServerE2E, TheChannelLeadsToTheLobbyAndItsBackButtonToTheChannelAgain) {
    ASSERT_EQ(server_.addAccount("player03", "Third", "third-pass"), "");
    const uint16_t port = server_.start();
    ClientHarness client(savedLoginAgainst(port, "player03", "third-pass"));
    // The scene ID alone is not enough, as the button to be tapped must exist as well.
    ASSERT_TRUE(client.advanceUntil([&] {
        return client.main().m_CurSceneId == kSceneChannel && client.find("holdem_ch_0");
    })) << client.describe();
    // The post-logon replies may still be arriving; the button answers once input is back.
    ASSERT_TRUE(client.advanceUntil([&] { return client.tap("holdem_ch_0"); }))
        << client.describe();
    ASSERT_TRUE(client.advanceUntil([&] {
        // The cast gives null while another scene is still running. The lobby can also be up
        // before its list has arrived, hence the wait for a room.
        auto* lobby = dynamic_cast<CLobby_Holdem*>(client.main().GetCurrentScene());
        return lobby != nullptr && !lobby->rooms().empty();
    })) << client.describe();

    ASSERT_TRUE(client.advanceUntil([&] { return client.tap("top_cover/back"); }))
        << client.describe();
    // Waits for the new channel screen, so that the next tap cannot go to the lobby being left.
    ASSERT_TRUE(client.advanceUntil([&] {
        return client.main().m_CurSceneId == kSceneChannel && client.find("bigtwo_ch_1");
    })) << client.describe();
    ASSERT_TRUE(client.advanceUntil([&] { return client.tap("bigtwo_ch_1"); }))
        << client.describe();
    ASSERT_TRUE(client.advanceUntil([&] {
        auto* lobby = dynamic_cast<CLobby_Holdem*>(client.main().GetCurrentScene());
        return lobby != nullptr && !lobby->rooms().empty();
    })) << client.describe();
    // Both games use the same lobby class, so the scene's type cannot tell them apart. The kind
    // and the channel can: "bigtwo_ch_1" must give Big Two and channel 1.
    EXPECT_EQ(client.main().m_GameKind, kGameBigTwo);
    EXPECT_EQ(client.main().m_Channel, 1);
}

// The channel screen after a real logon shows the name and the balances the server keeps.
TEST_F(RealServerE2E, TheChannelScreenShowsTheNameAndBalancesTheServerSent) {
    const std::string password = "channel-pw-5";
    ASSERT_EQ(server_.addAccount("player04", "Chooser", password), "");
    // The expected balances are read from the database before the server starts, so the test does
    // not depend on what a new account is given.
    std::optional<pelora::server::Account> account =
        AccountStore::open(std::filesystem::path(serverDir_.path()) / "accounts.db")
            ->findByLoginId("player04");
    ASSERT_TRUE(account);
    const uint16_t port = server_.start();

    ClientHarness client(savedLoginAgainst(port, "player04", password));
    // A missing widget, or one of another type, gives a placeholder that matches no expected
    // value, so the wait goes on and a failure prints something readable.
    const auto textAt = [&](std::string_view path) {
        auto text = std::dynamic_pointer_cast<engine::ui::Text>(client.find(path));
        return text ? text->getString() : std::string("(no text)");
    };
    const auto cashTitle = [&] {
        auto cash = std::dynamic_pointer_cast<engine::ui::Button>(client.find("cash"));
        return cash ? cash->getTitleText() : std::string("(no button)");
    };
    // The balances arrive in the replies to the queries that follow the logon.
    ASSERT_TRUE(client.advanceUntil([&] {
        return client.main().m_CurSceneId == kSceneChannel &&
               textAt("silver") == toStringWithComma(account->silver) &&
               cashTitle() == toStringWithComma(account->cash);
    })) << client.describe();
    EXPECT_EQ(textAt("name"), "Chooser");
    EXPECT_EQ(textAt("money"), toStringWithComma(account->money));
    // With a balance of zero, the check above could pass on a label that had never been given the
    // server's figure.
    EXPECT_NE(account->money, 0) << "a balance worth showing";
    EXPECT_EQ(client.sendAttempts(OP_CS_ENTER_CHANNEL), 1u);
    // The screen gave input back: a channel button answers.
    EXPECT_TRUE(client.tap("holdem_ch_1")) << client.describe();
    EXPECT_TRUE(client.whereInTheClear(password).empty());
}

}  // namespace

// Logging out leaves the connection open: the server takes the next logon on it, for another
// account, and the saved login is gone until the form saves the new one.
TEST_F(RealServerE2E, LogoutLeadsToTheLoginScreenAndTheNextLogonUsesTheSameConnection) {
    ASSERT_EQ(server_.addAccount("player08", "First", "first-pass-8"), "");
    ASSERT_EQ(server_.addAccount("player09", "Second", "second-pass-9"), "");
    const uint16_t port = server_.start();
    ClientHarness client(savedLoginAgainst(port, "player08", "first-pass-8"));
    CGameMain& main = client.main();
    // Besides the scene and the button, this waits for input to be back, so the replies after the
    // logon are no longer holding it up.
    ASSERT_TRUE(client.advanceUntil([&] {
        return main.m_CurSceneId == kSceneChannel && client.find("exit") &&
               !main.areListenersPaused();
    })) << client.describe();
    ASSERT_EQ(main.My_Infomation.nickname, "First");

    ASSERT_TRUE(client.advanceUntil([&] { return client.tap("exit"); })) << client.describe();
    ASSERT_TRUE(client.tapInPopup(popup::kExitGame, "bg/logout")) << client.describe();
    ASSERT_TRUE(client.advanceUntil([&] {
        return main.m_CurSceneId == kSceneLogin && client.popup(popup::kLogIn) &&
               client.popup(popup::kLogIn)->isVisible() && !main.areListenersPaused();
    })) << client.describe();
    // Logging out must erase the saved password, or the client could log the first account in
    // again by itself.
    EXPECT_FALSE(engine::SecureStore::instance().load("PeloraUserPWD").has_value());

    // The reference does not keep the popup alive; it is used just for the typing, before the
    // login tap can lead away from this screen.
    const engine::Node& form = *client.popup(popup::kLogIn);
    ASSERT_TRUE(client.type(form, "edit_ID", "player09"));
    ASSERT_TRUE(client.type(form, "edit_PWD", "second-pass-9"));
    ASSERT_TRUE(client.tapInPopup(popup::kLogIn, "login")) << client.describe();
    // The nickname was "First" until now, so waiting for "Second" shows that the new account's
    // data has replaced the old.
    ASSERT_TRUE(client.advanceUntil([&] {
        return main.m_CurSceneId == kSceneChannel && main.My_Infomation.nickname == "Second";
    })) << client.describe();
    // The count covers the whole test: two logons but one version check. A reconnect would have
    // sent another.
    EXPECT_EQ(client.sendAttempts(OP_CS_VERSION_CHECK), 1u) << "still the first connection";
    EXPECT_EQ(engine::UserSettings::instance().getStringForKey("PeloraUserID"), "player09");
    EXPECT_TRUE(client.whereInTheClear("first-pass-8").empty());
    EXPECT_TRUE(client.whereInTheClear("second-pass-9").empty());
}
