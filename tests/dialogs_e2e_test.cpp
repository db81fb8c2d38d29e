// The small dialogs in the whole client over a scripted server on loopback: the exit dialog
// (its buttons, the login screen's EXIT, the window's close, Esc), the logout, the options, the
// tips, the warning, the game information and the notice page.

#include <gtest/gtest.h>

#include <string>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/startup/back_key.h"
#include "app/startup/window_close.h"
#include "app/stored_options.h"
#include "engine/core/director.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/sound_switches.h"
#include "engine/platform/user_settings.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/web_view.h"
#include "net/opcodes.h"
#include "scenes/channel/channel_holdem.h"
#include "scenes/dialogs/game_web_view.h"
#include "scenes/dialogs/option_dlg.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using harness::ScriptedAccount;

// Drives the small dialogs of a running client and checks what is on the screen, what the main
// controller holds and what is stored. A test brings the client to the login or the channel screen
// with a reach helper, then taps buttons by popup id and path, or calls the back-key and
// window-close handlers directly. The settings, the director and the main controller are shared by
// the whole process, so a test reads them beside the client. Settings meant for the logon have to
// be written after the harness is constructed, which resets them, and before the helper runs
// frames.
ScriptedAccount account() {
    ScriptedAccount a;
    a.id = "player21";
    a.password = "dialog-pw-7";
    return a;
}

// With both the ID and the password stored, the client logs on without typing. Pass false to keep
// the notices of the first visit open, for tests that look at them or need them on the screen.
ClientOptions savedLogin(bool dismissNotices = true) {
    ClientOptions options;
    options.savedId = account().id;
    options.savedPassword = account().password;
    options.dismissNotices = dismissNotices;
    return options;
}

// A popup that was never created counts as not shown, since the harness looks it up without
// creating it.
bool shown(const ClientHarness& client, int id) {
    const auto dialog = client.popup(id);
    return dialog && dialog->isVisible();
}

// A path that leads nowhere gives false just like a hidden node, so a check for false says no more
// than that nothing is visible there.
bool shown(const engine::Node& under, std::string_view path) {
    const auto node = under.findByPath(path);
    return node && node->isVisible();
}

// Waits for the client's version check before answering it, then for the login scene and its form.
// A failed ASSERT leaves this helper alone and not the test, so callers wrap it in
// ASSERT_NO_FATAL_FAILURE.
void reachLoginScreen(ClientHarness& client) {
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(0));
    ASSERT_TRUE(client.advanceUntil([&] {
        return client.main().m_CurSceneId == kSceneLogin && shown(client, popup::kLogIn);
    })) << client.describe();
}

// The saved login logs on by itself and the channel screen takes input. Its first visit in
// this launch shows the warning and the notice page.
void reachChannel(ClientHarness& client) {
    // These flags outlive a harness, so they are cleared first; otherwise an earlier test's visit
    // to the channel could count and the first-visit notices would stay away.
    CChannel_Holdem::resetProcessFlagsForTesting();
    // The logon answers are in place before any frame runs, because the saved login logs on
    // without a tap once the version check is answered.
    harness::serveLogon(client, account());
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
    client.send(entry_messages::versionCheck(0));
    // The scene id alone is not enough: a tap is refused while input is paused or the widget is
    // missing, so the wait covers all three.
    ASSERT_TRUE(client.advanceUntil([&] {
        return client.main().m_CurSceneId == kSceneChannel && client.find("holdem_ch_0") &&
               !client.main().areListenersPaused();
    })) << client.describe();
}

// Clears process-wide state after a test. A harness that is local to the test body is already gone
// by then, while the member harness of OptionsE2E still exists and goes with the fixture
// afterwards.
class DialogsE2E : public ::testing::Test {
protected:
    void TearDown() override {
        CChannel_Holdem::resetProcessFlagsForTesting();
        // Some tests end the director on purpose, and it is one object for the process.
        engine::Director::instance().resetForTesting();
    }
};

// ---- exit ------------------------------------------------------------------------------------

TEST_F(DialogsE2E, TheExitDialogsButtonsCloseItOrEndTheApplication) {
    const struct Case {
        const char* button;
        bool ends;
    } cases[] = {{"bg/exit_close", false},
                 {"bg/exit_cancel", false},
                 {"bg/exit_ok", true}};  // last: the application has ended
    ClientHarness client;
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));
    // All cases share one client, so each closing button also proves that EXIT can open the dialog
    // again for the next round.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // The login screen's EXIT opens it.
        ASSERT_TRUE(client.tapInPopup(popup::kLogIn, "exit")) << client.describe();
        client.advance();
        ASSERT_TRUE(shown(client, popup::kExitGame));
        ASSERT_TRUE(client.tapInPopup(popup::kExitGame, c.button)) << client.describe();
        // Compared with the expected value in both directions: close and cancel must leave the
        // application running, and OK must end it at once, without another frame.
        EXPECT_EQ(engine::Director::instance().isEnded(), c.ends);
        if (!c.ends) {
            EXPECT_FALSE(shown(client, popup::kExitGame));
            EXPECT_TRUE(shown(client, popup::kLogIn)) << "the form is still there";
        }
    }
}

TEST_F(DialogsE2E, TheWindowsCloseAndEscAskThroughTheExitDialog) {
    ClientHarness client;
    ASSERT_NO_FATAL_FAILURE(reachLoginScreen(client));
    // Closing the window while a request holds input: the dialog still answers.
    client.main().SetInputEnable(false);
    // The handler is called directly, in place of the window's own event. Its result tells the two
    // outcomes apart: opening the question first, and ending when the question is already open.
    EXPECT_EQ(handleWindowClose(), WindowCloseResult::OpenedExitDialog);
    client.advance();
    EXPECT_FALSE(engine::Director::instance().isEnded());
    ASSERT_TRUE(shown(client, popup::kExitGame));
    // Opening the dialog has to lift the pause set above, because taps are refused while input is
    // paused and the player could then answer neither yes nor no.
    EXPECT_FALSE(client.main().areListenersPaused());

    // Esc takes its cancel button.
    EXPECT_EQ(handleBackKey(), BackKeyResult::PressedButton);
    EXPECT_FALSE(shown(client, popup::kExitGame));
    // With the exit dialog closed again nothing is left for Esc to press on the login screen, so
    // the same key now opens the dialog.
    EXPECT_EQ(handleBackKey(), BackKeyResult::OpenedExitDialog);
    EXPECT_TRUE(shown(client, popup::kExitGame));

    // Closing again while it asks means it.
    EXPECT_EQ(handleWindowClose(), WindowCloseResult::Ended);
    EXPECT_TRUE(engine::Director::instance().isEnded());
}

// ---- logout ----------------------------------------------------------------------------------

TEST_F(DialogsE2E, LogoutForgetsOnlyTheSavedLoginAndLeadsToTheLoginScreenOnTheSameConnection) {
    // The harness comes first because its start resets the settings; values written before it
    // would be lost.
    ClientHarness client(savedLogin());
    engine::UserSettings& settings = engine::UserSettings::instance();
    settings.setBoolForKey("Effect", false);
    settings.setStringForKey("Unrelated", "kept");
    // Puts the two unrelated settings on disk now, so that the reload after the logout can show
    // that they survived it.
    ASSERT_TRUE(settings.flush());
    ASSERT_NO_FATAL_FAILURE(reachChannel(client));
    CGameMain& main = client.main();
    ASSERT_EQ(main.m_Flags[2], 0) << "the channel's first entry is over";
    // Flag 2 is already 0 here and flag 3 is set to 0 by hand, so the value 1 found in both after
    // the logout can come from the logout alone.
    main.m_Flags[3] = 0;
    // As the lobby leaves it.
    main.setVisible_UI(popup::kChatBox, true);
    // Reaching the channel may have sent this message already, so the count is kept and the end of
    // the test waits for one more than that.
    const size_t enterChannels = client.sentCount(OP_CS_ENTER_CHANNEL);

    ASSERT_TRUE(client.tap("exit")) << client.describe();
    ASSERT_TRUE(shown(client, popup::kExitGame));
    ASSERT_TRUE(client.tapInPopup(popup::kExitGame, "bg/logout")) << client.describe();
    EXPECT_TRUE(main.areListenersPaused()) << "input waits for the login screen";

    // Gone from the store on disk, not only from memory.
    settings.reloadForTesting();
    // The login can live in two places, the settings file and protected storage, and it must be
    // gone from both. Clearing one of them would leave a password behind for the next launch.
    EXPECT_FALSE(settings.hasKey("PeloraUserID"));
    EXPECT_FALSE(settings.hasKey("PeloraUserPWD"));
    EXPECT_EQ(engine::SecureStore::instance().load("PeloraUserPWD"), std::nullopt);
    // The logout removes its own keys and does not wipe the store: an unrelated string and the
    // sound option are both still there after the reload.
    EXPECT_EQ(settings.getStringForKey("Unrelated"), "kept");
    EXPECT_TRUE(settings.hasKey("Effect"));
    EXPECT_EQ(main.m_Flags[2], 1);
    EXPECT_EQ(main.m_Flags[3], 1);
    EXPECT_TRUE(main.m_LoginPassword.empty());

    ASSERT_TRUE(client.advanceUntil([&] {
        return main.m_CurSceneId == kSceneLogin && shown(client, popup::kLogIn);
    })) << client.describe();
    EXPECT_FALSE(shown(client, popup::kExitGame)) << "the scene switch closed it";
    EXPECT_FALSE(shown(client, popup::kChatBox)) << "no chat on the login screen";
    // The logout makes the client send this message once more. It arrives at the same peer, while
    // the version check count below stays at the one from the start.
    EXPECT_TRUE(client.advanceUntilSent(OP_CS_ENTER_CHANNEL, enterChannels + 1));
    // Counted from the client's log and not from the peer's frames, so a second attempt would show
    // even if it had not arrived yet.
    EXPECT_EQ(client.sendAttempts(OP_CS_VERSION_CHECK), 1u) << "no new connection";
    // Looks through the log, the host calls, the files in the user directory and the screen, after
    // both a logon and a logout have handled the password.
    EXPECT_TRUE(client.whereInTheClear(account().password).empty());
}

// ---- options ---------------------------------------------------------------------------------

class OptionsE2E : public DialogsE2E {
protected:
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests below can
    // take the channel screen for granted.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(reachChannel(client_)); }

    // The reference does not own the dialog. It stays usable after the dialog closes because the
    // client hides the popup and keeps it, which the tests rely on when they ask a closed dialog
    // whether it is visible.
    COptionDlg& open() {
        EXPECT_TRUE(client_.tap("gameOption")) << client_.describe();
        auto dialog = std::dynamic_pointer_cast<COptionDlg>(client_.popup(popup::kOption));
        EXPECT_TRUE(dialog && dialog->isVisible());
        return *dialog;
    }
    // The options popup must have been opened before, because it is used without a null check. A
    // box that is not found reads as unselected.
    bool selected(std::string_view box) const {
        auto check = client_.popup(popup::kOption)->findAs<engine::ui::CheckBox>(box);
        return check && check->isSelected();
    }
    bool tapOption(std::string_view path) { return client_.tapInPopup(popup::kOption, path); }

    ClientHarness client_{savedLogin()};
};

TEST_F(OptionsE2E, TheVoiceBoxesAreAPairAndCancelKeepsTheMainControllersValues) {
    CGameMain& main = client_.main();
    COptionDlg& dialog = open();
    EXPECT_TRUE(selected("bg/man"));
    EXPECT_FALSE(selected("bg/woman"));
    EXPECT_TRUE(selected("bg/music"));
    EXPECT_TRUE(selected("bg/sound"));

    // Tapping the box that is already selected is the interesting case: the pair may not end up
    // with neither voice chosen, so the other box takes over and the pending voice goes from 0 to
    // 1.
    ASSERT_TRUE(tapOption("bg/man"));
    EXPECT_FALSE(selected("bg/man"));
    EXPECT_TRUE(selected("bg/woman")) << "unselecting man selects woman";
    EXPECT_EQ(dialog.pendingVoice(), 1);
    ASSERT_TRUE(tapOption("bg/man"));
    EXPECT_TRUE(selected("bg/man"));
    EXPECT_FALSE(selected("bg/woman"));
    EXPECT_EQ(dialog.pendingVoice(), 0);
    // Changes all three choices, so that cancel has something to discard in each: voice 1, music
    // off 1 and sound off 1.
    ASSERT_TRUE(tapOption("bg/woman"));
    ASSERT_TRUE(tapOption("bg/music"));
    ASSERT_TRUE(tapOption("bg/sound"));
    EXPECT_EQ(dialog.pendingMusicOff(), 1);
    EXPECT_EQ(dialog.pendingSoundOff(), 1);

    ASSERT_TRUE(tapOption("bg/cancel"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(shown(*client_.main().GetCurrentScene(), "popupBG")) << "the backdrop lifts";
    // The taps changed the dialog's pending values and nothing else; the main controller still has
    // the values from before, and no voice key was written.
    EXPECT_EQ(main.m_VoiceChoice, 0);
    EXPECT_EQ(main.m_MusicOff, 0);
    EXPECT_EQ(main.m_EffectOff, 0);
    EXPECT_FALSE(engine::UserSettings::instance().hasKey(kFemaleVoiceKey));

    // The same dialog object is shown again, still holding the boxes as cancel left them, so
    // showing it must set them afresh from the main controller.
    open();
    EXPECT_TRUE(selected("bg/man")) << "the next showing starts from the stored values";
    EXPECT_TRUE(selected("bg/music"));
    EXPECT_TRUE(selected("bg/sound"));
    EXPECT_EQ(handleBackKey(), BackKeyResult::PressedButton) << "Esc is cancel";
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(OptionsE2E, ApplySilencesTheTableSoundsAndKeepsTheChoicesForTheNextLaunch) {
    CGameMain& main = client_.main();
    open();
    ASSERT_TRUE(tapOption("bg/woman"));
    ASSERT_TRUE(tapOption("bg/music"));
    ASSERT_TRUE(tapOption("bg/sound"));
    ASSERT_TRUE(tapOption("bg/apply"));
    EXPECT_FALSE(client_.popup(popup::kOption)->isVisible());
    EXPECT_EQ(main.m_VoiceChoice, 1);
    EXPECT_EQ(main.m_MusicOff, 1);
    EXPECT_EQ(main.m_EffectOff, 1);

    // The log of audio calls runs from the start of the client, so only the calls added by this
    // Sound_Play are looked at; earlier effects would fail the check wrongly.
    const size_t before = client_.audioCalls().size();
    main.Sound_Play("Sound/Bet.wav");
    for (size_t i = before; i < client_.audioCalls().size(); ++i) {
        EXPECT_NE(client_.audioCalls()[i].name, "playEffect") << "sound effects are off";
    }
    EXPECT_FALSE(engine::Audio::instance().isMusicEnabled());

    // What the next launch's logon reads.
    engine::UserSettings& settings = engine::UserSettings::instance();
    settings.reloadForTesting();
    // The defaults are the opposite of what is expected, so a key that was never written fails
    // too. The stored sound and music keys mean "on" while the controller's fields mean "off":
    // m_EffectOff 1 is stored as false.
    EXPECT_FALSE(settings.getBoolForKey(engine::sound_switches::kSoundKey, true));
    EXPECT_FALSE(settings.getBoolForKey(engine::sound_switches::kMusicKey, true));
    EXPECT_TRUE(settings.getBoolForKey(kFemaleVoiceKey, false));

    // Sound back on: effects play again.
    open();
    // Reopened, the dialog shows the applied choices. Only the sound box is changed back, so the
    // voice and the music stay as they were applied.
    EXPECT_TRUE(selected("bg/woman"));
    EXPECT_FALSE(selected("bg/sound"));
    ASSERT_TRUE(tapOption("bg/sound"));
    ASSERT_TRUE(tapOption("bg/apply"));
    EXPECT_EQ(main.m_EffectOff, 0);
    const size_t again = client_.audioCalls().size();
    main.Sound_Play("Sound/Bet.wav");
    // Fatal, because without a new call the next line would look at an older one.
    ASSERT_GT(client_.audioCalls().size(), again);
    EXPECT_EQ(client_.audioCalls().back().name, "playEffect");
}

TEST_F(DialogsE2E, TheLogonTakesTheStoredOptions) {
    ClientHarness client(savedLogin());
    engine::UserSettings& settings = engine::UserSettings::instance();
    // Two settings are stored and the sound key is left out, so the test covers both a stored
    // value and the default: the effects stay on.
    settings.setBoolForKey(engine::sound_switches::kMusicKey, false);
    settings.setBoolForKey(kFemaleVoiceKey, true);
    ASSERT_TRUE(settings.flush());
    ASSERT_NO_FATAL_FAILURE(reachChannel(client));
    EXPECT_EQ(client.main().m_MusicOff, 1);
    EXPECT_EQ(client.main().m_VoiceChoice, 1);
    EXPECT_EQ(client.main().m_EffectOff, 0);
}

// ---- notices ---------------------------------------------------------------------------------

TEST_F(DialogsE2E, TheTipsFollowTheGameKindWhereverTheyAreOpened) {
    ClientHarness client(savedLogin(false));
    ASSERT_NO_FATAL_FAILURE(reachChannel(client));
    CGameMain& main = client.main();
    const struct Case {
        int32_t gameKind;
        bool holdem;
        bool bigTwo;
    } cases[] = {
        {7, false, true}, {8, false, true},  // another game keeps the lists as they were
        {6, true, false}, {9, true, false}, {7, false, true},
    };
    // The order of the cases matters. They share one popup, and game kind 8 expects the list that
    // kind 7 left; the last case goes back from Holdem to the other list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameKind);
        main.m_GameKind = c.gameKind;
        // Opened through the main controller and not by a button, right after the game kind is
        // set, so the lists must be chosen when the popup is shown.
        main.setVisible_UI(popup::kGameTip, true);
        const auto tip = client.popup(popup::kGameTip);
        ASSERT_TRUE(tip && tip->isVisible());
        EXPECT_EQ(shown(*tip, "bg/ListView_Holdem"), c.holdem);
        EXPECT_EQ(shown(*tip, "bg/ListView_13Poker"), c.bigTwo);
        const auto list = tip->findAs<engine::ui::ListView>(c.holdem ? "bg/ListView_Holdem"
                                                                     : "bg/ListView_13Poker");
        EXPECT_FALSE(list->getChildren().empty()) << "the list has tips";
        ASSERT_TRUE(client.tapInPopup(popup::kGameTip, "bg/close"));
        EXPECT_FALSE(tip->isVisible());
    }
}

// Each notice closes with its button and with Esc, and the screen below takes input again.
TEST_F(DialogsE2E, TheNoticesCloseByButtonAndByEsc) {
    ClientHarness client(savedLogin(false));
    ASSERT_NO_FATAL_FAILURE(reachChannel(client));
    const struct Case {
        int id;
        const char* button;
    } cases[] = {{popup::kWebView, "cover/close"},
                 {popup::kWarning, "bg/close"},
                 {popup::kGameInfo, "bg/ok"},
                 {popup::kGameTip, "bg/close"}};
    // The first visit showed the notice page over the warning.
    ASSERT_TRUE(shown(client, popup::kWarning));
    ASSERT_TRUE(shown(client, popup::kWebView));
    EXPECT_FALSE(client.tap("holdem_ch_0")) << "the notices cover the screen";
    // The notice page comes first because it lies over the warning, whose button a tap could not
    // reach until the page is closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Each notice is closed by its button and then shown again for Esc. The first two are open
        // already, so showing them once more must do no harm.
        for (bool byEsc : {false, true}) {
            client.main().setVisible_UI(c.id, true);
            ASSERT_TRUE(shown(client, c.id));
            if (byEsc) {
                // Any result but the exit dialog is accepted here; the visibility check below
                // proves that Esc went to the notice.
                EXPECT_NE(handleBackKey(), BackKeyResult::OpenedExitDialog);
            } else {
                ASSERT_TRUE(client.tapInPopup(c.id, c.button)) << client.describe();
            }
            EXPECT_FALSE(shown(client, c.id)) << (byEsc ? "Esc" : "button");
        }
    }
    EXPECT_FALSE(shown(client, popup::kWarning));
    EXPECT_FALSE(shown(client, popup::kWebView));
    // The tap is itself the condition: it is tried between frames until one gets through to the
    // channel button, which needs the covers gone and input running.
    EXPECT_TRUE(client.advanceUntil([&] { return client.tap("holdem_ch_0"); }))
        << client.describe();
}

TEST_F(DialogsE2E, TheNoticePageIsLoadedOnceAndOpensInTheBrowserOnlyWhenAsked) {
    ClientHarness client(savedLogin(false));
    ASSERT_NO_FATAL_FAILURE(reachChannel(client));
    auto dialog = std::dynamic_pointer_cast<CGameWebView>(client.popup(popup::kWebView));
    ASSERT_TRUE(dialog && dialog->isVisible());
    const std::string expected = "https://www.marovia.example/mm/etc.asp?page_mode=notice";
    EXPECT_EQ(dialog->noticeUrl(), expected);
    const auto& web = dialog->webView();
    ASSERT_NE(web, nullptr);
    // The page view must hold the same address as the dialog, so the page inside the game and the
    // one handed to the browser cannot differ.
    EXPECT_EQ(web->getURL(), expected);
    EXPECT_EQ(web->getContentSize().width, 1154);
    EXPECT_EQ(web->getContentSize().height, 480);
    EXPECT_EQ(web->getPosition().x, 640);
    EXPECT_EQ(web->getPosition().y, 360 - 35);
    EXPECT_TRUE(web->getScalesPageToFit());
    EXPECT_TRUE(web->isVisible());
    for (const auto& call : client.hostCalls()) {
        EXPECT_NE(call.method, "openWebView") << "nothing opens outside by itself";
    }

    ASSERT_TRUE(client.tapInPopup(popup::kWebView, "cover/open"));
    const auto calls = client.hostCalls();
    ASSERT_FALSE(calls.empty());
    // The open button hands the page to the host, with the address as the first argument. Before
    // this tap the host had no such call.
    EXPECT_EQ(calls.back().method, "openWebView");
    ASSERT_FALSE(calls.back().args.empty());
    EXPECT_EQ(calls.back().args[0], expected);

    ASSERT_TRUE(client.tapInPopup(popup::kWebView, "cover/close"));
    EXPECT_FALSE(web->isVisible());
    EXPECT_FALSE(dialog->isVisible());
    // The warning still lies under the page that was just closed and covers the channel's notice
    // button.
    ASSERT_TRUE(client.tapInPopup(popup::kWarning, "bg/close"));
    ASSERT_TRUE(client.tap("notice")) << client.describe();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(web->isVisible());
    // One history entry and no reloads together show that reopening made the loaded page visible
    // again without a second request.
    EXPECT_EQ(web->getHistory().size(), 1u) << "not loaded again";
    EXPECT_EQ(web->reloadCount(), 0);
}

}  // namespace
