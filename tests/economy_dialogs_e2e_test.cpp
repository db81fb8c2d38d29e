// The money dialogs in the whole client over a scripted server on loopback: the safe, the
// present, the mailbox, the deposit request and the shop, opened from the channel screen,
// with their requests, the server's answers and the input each refuses.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/startup/back_key.h"
#include "app/startup/typed_digits.h"
#include "engine/core/director.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "scenes/channel/channel_holdem.h"
#include "scenes/dialogs/deposit_money_dlg.h"
#include "scenes/dialogs/mail_box.h"
#include "scenes/dialogs/safe_dlg.h"
#include "scenes/dialogs/send_present_dlg.h"
#include "scenes/dialogs/shop_dlg.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using harness::ScriptedAccount;

// Takes the money dialogs from the first tap to the server's reply. The fixture logs a client on
// up to the channel screen; a test sets balances in the player's record, opens a dialog with its
// channel button, enters an amount and reads the request back from the peer. The record is the
// shared state: dialogs calculate from it, and replies from the server change it. A request that
// goes out pauses input, and the reply has to release it, so many tests check the pause and the
// backdrop on both sides. Requests that must stay unsent are counted from the client's log, which
// needs no waiting.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

ScriptedAccount account() {
    ScriptedAccount a;
    a.id = "player33";
    a.password = "economy-pw-3";
    a.nickname = "tester";
    return a;
}

// Leaves dismissNotices at its default, so the harness closes the first-visit notices and the
// channel buttons can be tapped.
ClientOptions savedLogin(int edition = 4) {
    ClientOptions options;
    options.edition = edition;
    options.savedId = account().id;
    options.savedPassword = account().password;
    return options;
}

// Reads from a copy, since the packet is const and may be read again. A packet that does not parse
// fails the test, but a default message comes back so that the caller's comparisons still run.
template <class M>
M readAs(const CPacket& packet) {
    CPacket copy = packet;
    std::optional<M> message = M::read(copy);
    EXPECT_TRUE(message.has_value());
    return message.value_or(M{});
}

// Brings a client of the chosen edition to the channel screen for each test. The client is made in
// SetUp and not in a constructor, because a subclass's edition() takes effect only once the whole
// object exists.
class EconomyDialogsE2E : public ::testing::Test {
protected:
    virtual int edition() const { return 4; }

    void SetUp() override {
        CChannel_Holdem::resetProcessFlagsForTesting();
        client_ = std::make_unique<ClientHarness>(savedLogin(edition()));
        // The logon responders must be in place before frames run, as the saved login starts the
        // logon by itself after the version check.
        harness::serveLogon(*client_, account());
        ASSERT_TRUE(client_->advanceUntilSent(OP_CS_VERSION_CHECK)) << client_->describe();
        client_->send(entry_messages::versionCheck(0));
        // Waits for the scene, a known button and running input, because the first tap of a test
        // would be refused while any of them is missing.
        ASSERT_TRUE(client_->advanceUntil([&] {
            return main().m_CurSceneId == kSceneChannel && client_->find("holdem_ch_0") &&
                   !main().areListenersPaused();
        })) << client_->describe();
    }
    // The client is still alive here; it is destroyed with the fixture, after this has run.
    void TearDown() override {
        CChannel_Holdem::resetProcessFlagsForTesting();
        engine::Director::instance().resetForTesting();
    }

    CGameMain& main() { return client_->main(); }
    // The live record in the main controller, not a copy. Tests write balances straight into it,
    // as if the server had sent them.
    _MY_INFOMATION& me() { return main().My_Infomation; }

    // Opens a dialog with its channel button; it shows over the backdrop.
    template <class Dialog>
    Dialog& open(std::string_view button, int id) {
        // These checks are EXPECT because ASSERT cannot be used in a function that returns a
        // value. The returned reference does not own the dialog; tests go on using it after it
        // closes, since the client keeps hidden popups.
        EXPECT_TRUE(client_->tap(button)) << client_->describe();
        auto dialog = std::dynamic_pointer_cast<Dialog>(client_->popup(id));
        EXPECT_TRUE(dialog && dialog->isVisible()) << client_->describe();
        EXPECT_TRUE(backdrop());
        return *dialog;
    }
    bool backdrop() {
        const auto bg = client_->find("popupBG");
        return bg && bg->isVisible();
    }
    bool shown(int id) {
        const auto dialog = client_->popup(id);
        return dialog && dialog->isVisible();
    }
    // Tries a label, then a text field, then a button's title. Any other node, or a path that
    // finds nothing, fails the test, so a check for an empty string cannot pass on a mistyped
    // path. The popup must exist already.
    std::string textIn(int id, std::string_view path) {
        const auto node = client_->popup(id)->findByPath(path);
        if (auto text = std::dynamic_pointer_cast<engine::ui::Text>(node)) {
            return text->getString();
        }
        if (auto field = std::dynamic_pointer_cast<engine::ui::TextField>(node)) {
            return field->getString();
        }
        if (auto button = std::dynamic_pointer_cast<engine::ui::Button>(node)) {
            return button->getTitleText();
        }
        ADD_FAILURE() << "no text at " << path;
        return {};
    }
    // A missing button reads as disabled.
    bool enabledIn(int id, std::string_view path) {
        auto button = client_->popup(id)->findAs<engine::ui::Button>(path);
        return button && button->isEnabled();
    }
    bool tapIn(int id, std::string_view path) { return client_->tapInPopup(id, path); }
    // Taps one number key per character: "2000" is number_2 and then number_0 three times. The tap
    // must land even when the dialog then refuses the digit.
    void keys(int id, std::string_view digits) {
        for (char digit : digits) {
            ASSERT_TRUE(tapIn(id, std::string("bg/number_") + digit)) << digit;
        }
    }
    // Delivers a message from the server and runs frames until the client has read it.
    void deliver(const CPacket& packet, const std::function<bool()>& done) {
        // `done` should be false before the message goes out; if it holds already, the wait can
        // end before the client has read anything.
        client_->send(packet);
        ASSERT_TRUE(client_->advanceUntil(done)) << client_->describe();
    }

    std::unique_ptr<ClientHarness> client_;
};

// ---- safe ------------------------------------------------------------------------------------

TEST_F(EconomyDialogsE2E, TheSafeMovesTheTypedAmountAndTheRepliesBalancesAreShown) {
    me().money = 1'500;
    me().safeMoney = 200;
    open<CSafeDlg>("safe", popup::kSafe);
    EXPECT_EQ(textIn(popup::kSafe, "bg/hand_money"), "1,500");
    EXPECT_EQ(textIn(popup::kSafe, "bg/safe_money"), "200");
    EXPECT_TRUE(client_->popup(popup::kSafe)->findByPath("bg/bg_deposit")->isVisible());

    // Above the hand: cut to it on the key that went over.
    keys(popup::kSafe, "2000");
    // The fourth key makes 2,000, which is cut to the 1,500 in hand. The two balances preview the
    // result: 1,500 - 1,500 = 0 and 200 + 1,500 = 1,700. The entry is plain digits, while the
    // balances are grouped.
    EXPECT_EQ(textIn(popup::kSafe, "bg/add_money"), "1500");
    EXPECT_EQ(textIn(popup::kSafe, "bg/hand_money"), "0");
    EXPECT_EQ(textIn(popup::kSafe, "bg/safe_money"), "1,700");

    ASSERT_TRUE(tapIn(popup::kSafe, "bg/safe_ok"));
    EXPECT_FALSE(shown(popup::kSafe));
    EXPECT_TRUE(main().areListenersPaused()) << "input waits for the reply";
    // The request is waited for at the peer, because the dialog closes before the message has
    // crossed the connection.
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_SAFE_IN_OUT));
    const auto request = readAs<SafeInOutRequest>(client_->sent(OP_CS_SAFE_IN_OUT).back());
    // Mode 1 puts money into the safe; the withdrawal further down sends mode 0. The amount is a
    // positive number in both.
    EXPECT_EQ(request.mode, 1);
    EXPECT_EQ(request.amount, 1'500);
    EXPECT_EQ(me().money, 1'500) << "the dialog leaves the record to the server's reply";

    ASSERT_NO_FATAL_FAILURE(deliver(SafeInOutReply{.money = 0, .safeBalance = 1'700}.packet(),
                                    [&] { return me().safeMoney == 1'700; }));
    // The reply carries both new balances, and reading it also lifts the backdrop and the pause
    // that the request left behind.
    EXPECT_EQ(me().money, 0);
    EXPECT_FALSE(backdrop());
    EXPECT_FALSE(main().areListenersPaused());

    // And back out, typed on the keyboard.
    open<CSafeDlg>("safe", popup::kSafe);
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/withdraw"));
    EXPECT_TRUE(client_->popup(popup::kSafe)->findByPath("bg/bg_withdraw")->isVisible());
    for (char key : std::string("700")) {
        EXPECT_TRUE(handleTypedKey(key));
    }
    // Backspace takes off the last digit, so 700 becomes 70. The preview follows: 0 + 70 = 70 in
    // hand and 1,700 - 70 = 1,630 in the safe.
    EXPECT_TRUE(handleTypedKey('\b'));
    EXPECT_EQ(textIn(popup::kSafe, "bg/add_money"), "70");
    EXPECT_EQ(textIn(popup::kSafe, "bg/hand_money"), "70");
    EXPECT_EQ(textIn(popup::kSafe, "bg/safe_money"), "1,630");
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/safe_ok"));
    // Waits for two in all, because the deposit above was the first request with this opcode.
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_SAFE_IN_OUT, 2));
    const auto out = readAs<SafeInOutRequest>(client_->sent(OP_CS_SAFE_IN_OUT).back());
    EXPECT_EQ(out.mode, 0);
    EXPECT_EQ(out.amount, 70);
}

TEST_F(EconomyDialogsE2E, TheSafeRefusesWhatCannotMoveAndKeepsItsEntry) {
    me().money = 1'500;
    me().safeMoney = 0;
    CSafeDlg& safe = open<CSafeDlg>("safe", popup::kSafe);

    // Backspace on a fresh entry changes nothing; a switch of direction clears the entry.
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/backspace"));
    EXPECT_EQ(textIn(popup::kSafe, "bg/add_money"), "");
    keys(popup::kSafe, "12");
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/withdraw"));
    EXPECT_EQ(textIn(popup::kSafe, "bg/add_money"), "");
    // The amount behind the field has to go back to 0 with the text; otherwise OK could send the
    // 12 typed for the other direction.
    EXPECT_EQ(safe.safeAmount(), 0);

    // Nothing in the safe: "max" is 0 and OK sends nothing, by the button or otherwise.
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/max"));
    EXPECT_EQ(safe.safeAmount(), 0);
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/safe_ok"));
    // Even a typed digit cannot get money out of an empty safe: the dialog stays open and no
    // request goes out.
    keys(popup::kSafe, "5");
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/safe_ok"));
    EXPECT_TRUE(shown(popup::kSafe));
    EXPECT_EQ(client_->sendAttempts(OP_CS_SAFE_IN_OUT), 0u);

    // A balance that moved after the keys (a present went out): OK asks for no more than
    // there is, and shows the amount cut.
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/deposit"));
    keys(popup::kSafe, "1000");
    me().money = 400;
    ASSERT_TRUE(tapIn(popup::kSafe, "bg/safe_ok"));
    // The 1,000 was valid when it was typed, but now only 400 is left. OK cuts the entry and stops
    // there, so the player sees the new amount before anything is sent.
    EXPECT_EQ(client_->sendAttempts(OP_CS_SAFE_IN_OUT), 0u);
    EXPECT_EQ(textIn(popup::kSafe, "bg/add_money"), "400");
    // Nothing was sent, so no reply would come to release input; it must not have been paused at
    // all.
    EXPECT_FALSE(main().areListenersPaused());

    // Esc closes it and lifts the backdrop.
    EXPECT_EQ(handleBackKey(), BackKeyResult::PressedButton);
    EXPECT_FALSE(shown(popup::kSafe));
    EXPECT_FALSE(backdrop());
}

// Checks the edges of the 64-bit range, where adding first and comparing afterwards would
// overflow. The amount is limited by what the source holds and also by the room left in the
// target.
TEST_F(EconomyDialogsE2E, TheSafesSumsStayInsideSixtyFourBits) {
    // The balances to start from, the direction, what is entered, and then the three texts
    // expected: the entry, the hand and the safe.
    struct Case {
        const char* what;
        int64_t money;
        int64_t safe;
        bool withdraw;
        std::string keys;  // "max" or digits
        std::string entry;
        std::string hand;
        std::string inSafe;
    };
    // In the first case the safe has room for 5, so 5 of the 100 move and 95 stay. In the second
    // the hand has room for 9, so 50 - 9 = 41 stay in the safe. In the last, eighteen nines fit,
    // but a nineteenth would pass the largest 64-bit value, so that key is dropped and the entry
    // is not cut to the balance.
    const Case cases[] = {
        {"a deposit into a nearly full safe is cut to what it can hold", 100, kMax - 5, false,
         "max", "5", "95", "9,223,372,036,854,775,807"},
        {"a withdrawal onto a nearly full hand likewise", kMax - 9, 50, true, "max", "9",
         "9,223,372,036,854,775,807", "41"},
        // (the grouped money text shows no sign)
        {"a negative hand has nothing to move", -50, 0, false, "max", "0", "50", "0"},
        {"a key beyond the field's 19 digits is refused", kMax, 0, false, "9999999999999999999",
         "999999999999999999", "8,223,372,036,854,775,808", "999,999,999,999,999,999"},
    };
    CSafeDlg& safe = open<CSafeDlg>("safe", popup::kSafe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me().money = c.money;
        me().safeMoney = c.safe;
        // The dialog stays open while the balances change under it; the direction button starts
        // each case with a cleared entry and the new balances.
        ASSERT_TRUE(tapIn(popup::kSafe, c.withdraw ? "bg/withdraw" : "bg/deposit"));
        if (c.keys == "max") {
            ASSERT_TRUE(tapIn(popup::kSafe, "bg/max"));
        } else {
            keys(popup::kSafe, c.keys);
        }
        EXPECT_EQ(textIn(popup::kSafe, "bg/add_money"), c.entry);
        EXPECT_EQ(textIn(popup::kSafe, "bg/hand_money"), c.hand);
        EXPECT_EQ(textIn(popup::kSafe, "bg/safe_money"), c.inSafe);
        // The number that would be sent must agree with the text that is shown, not just look
        // right in the field.
        EXPECT_EQ(std::to_string(safe.safeAmount()), c.entry);
    }
}

// ---- send present ----------------------------------------------------------------------------

TEST_F(EconomyDialogsE2E, APresentGoesToACheckedNicknameInWholeSteps) {
    me().money = 35'000'000;
    open<CSendPresentDlg>("sendMail", popup::kSendPresent);
    EXPECT_EQ(textIn(popup::kSendPresent, "bg/my_money"), "35,000,000");
    // With no amount entered yet there is nothing to give, so the button starts disabled.
    EXPECT_FALSE(enabledIn(popup::kSendPresent, "bg/give_present"));

    ASSERT_TRUE(client_->typeInPopup(popup::kSendPresent, "bg/addressee_name", "friend"));
    // The peer knows one name: "friend" gets result 0 and any other name gets 1. The responder
    // reads the name from the request, so a wrongly encoded name would show up as a refusal.
    client_->respondTo(OP_CS_PRESENT_NICK_CHECK, [](const CPacket& request) {
        const auto check = readAs<NicknameCheckRequest>(request);
        return std::vector<CPacket>{NicknameCheckReply{
            .result = check.name == "friend"
                          ? uint8_t{0}
                          : uint8_t{1}}.packet()};
    });
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/check_nickname"));
    EXPECT_TRUE(main().areListenersPaused());
    ASSERT_TRUE(client_->advanceUntil([&] { return client_->messageBox().has_value(); }));
    // The text says that the name is in use. For a present that is the good answer, because it
    // means there is somebody to receive it.
    EXPECT_EQ(*client_->messageBox(), "Ашиглагдаж байгаа нэр.") << "the recipient exists";
    // Input has to be back when the box appears, or its OK button could not be tapped.
    EXPECT_FALSE(main().areListenersPaused());
    ASSERT_TRUE(client_->tapInPopup(popup::kMessageBox, "bg/ok"));

    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/max"));
    // A present is made of whole steps of 10,000,000. Of 35,000,000 three steps fit, so 30,000,000
    // is entered and the balance previews the 5,000,000 that would remain.
    EXPECT_EQ(textIn(popup::kSendPresent, "bg/send_money"), "30000000");
    EXPECT_EQ(textIn(popup::kSendPresent, "bg/my_money"), "5,000,000");
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/give_present"));
    EXPECT_FALSE(shown(popup::kSendPresent));
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_SEND_PRESENT));
    const auto sent = readAs<SendPresentRequest>(client_->sent(OP_CS_SEND_PRESENT).back());
    EXPECT_EQ(sent.nickname, "friend");
    EXPECT_EQ(sent.kind, 1);
    EXPECT_EQ(sent.amount, 30'000'000);

    // No toast has been shown up to here, so the first one to appear belongs to this reply.
    ASSERT_NO_FATAL_FAILURE(deliver(SendPresentReply{.result = 0}.packet(),
                                    [&] { return !client_->toasts().empty(); }));
    EXPECT_EQ(client_->toasts().back(), "Бэлэг илгээлт амжилттай\n боллоо.");
    EXPECT_FALSE(backdrop());
}

TEST_F(EconomyDialogsE2E, ThePresentsAmountRule) {
    // Each case gives the money in hand, what is entered, the entry expected afterwards and
    // whether the give button may be used.
    struct Case {
        const char* what;
        int64_t money;
        std::string keys;  // digits, or "min" / "max"
        std::string entry;
        bool sendable;
    };
    // Typing 12345678 passes through amounts below a step, which must stay as typed; the eighth
    // digit goes over 10,000,000 and the entry is cut to one whole step. 99,000,000 with
    // 15,000,000 in hand is limited twice, to the money and then to whole steps, giving
    // 10,000,000.
    const Case cases[] = {
        {"max of 35,000,000 is three steps", 35'000'000, "max", "30000000", true},
        {"min with less than a step is the money, not enough to send", 8'000'000, "min", "8000000",
         false},
        {"typed digits are cut to whole steps", 100'000'000, "12345678", "10000000", true},
        {"above the money is cut to it", 15'000'000, "99000000", "10000000", true},
        {"zero is never sendable", 100'000'000, "0", "0", false},
        {"nothing to give", 0, "max", "0", false},
        {"a negative balance gives nothing", -5, "min", "0", false},
    };
    CSendPresentDlg& dialog = open<CSendPresentDlg>("sendMail", popup::kSendPresent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me().money = c.money;
        // Showing the dialog again starts the case with a cleared entry and the balance just set,
        // instead of adding digits to the last case's amount.
        dialog.setVisible(true);
        // The name is entered again for each case, so that the amount is what decides whether the
        // present may go.
        ASSERT_TRUE(client_->typeInPopup(popup::kSendPresent, "bg/addressee_name", "friend"));
        if (c.keys == "min" || c.keys == "max") {
            ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/" + c.keys));
        } else {
            keys(popup::kSendPresent, c.keys);
        }
        EXPECT_EQ(textIn(popup::kSendPresent, "bg/send_money"), c.entry);
        EXPECT_EQ(enabledIn(popup::kSendPresent, "bg/give_present"), c.sendable);
        // Whatever reaches the handler, only a whole present goes out.
        if (!c.sendable) {
            // The button is disabled in these cases, so the handler is called directly. It must
            // refuse on its own and leave the dialog open, not rely on the button's state.
            dialog.On_TouchEvent_Give();
            EXPECT_TRUE(dialog.isVisible());
        }
    }
    // Holds for the whole table, because the sendable cases check the button without tapping it.
    EXPECT_EQ(client_->sendAttempts(OP_CS_SEND_PRESENT), 0u);
}

TEST_F(EconomyDialogsE2E, APresentToOneselfOrToNobodyIsRefused) {
    me().money = 50'000'000;
    CSendPresentDlg& dialog = open<CSendPresentDlg>("sendMail", popup::kSendPresent);
    // No nickname, or the player's own: neither the check nor the present goes out.
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/max"));
    // The 50,000,000 entered above is a valid amount, so the nickname alone can be what holds
    // these two requests back.
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/check_nickname"));
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/give_present"));
    // This is the nickname that account() gives the player, so it stands for a present to oneself.
    ASSERT_TRUE(client_->typeInPopup(popup::kSendPresent, "bg/addressee_name", "tester"));
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/check_nickname"));
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/give_present"));
    EXPECT_TRUE(dialog.isVisible());
    // Refusals leave the amount in place, so the player has to correct only the name.
    EXPECT_EQ(dialog.presentAmount(), 50'000'000);
    EXPECT_EQ(client_->sendAttempts(OP_CS_PRESENT_NICK_CHECK), 0u);
    EXPECT_EQ(client_->sendAttempts(OP_CS_SEND_PRESENT), 0u);
    EXPECT_FALSE(main().areListenersPaused());

    // An unknown nickname: the check says so, and a present sent anyway is refused by the
    // server; the screen is usable again afterwards.
    client_->respondTo(OP_CS_PRESENT_NICK_CHECK, [](const CPacket&) {
        return std::vector<CPacket>{NicknameCheckReply{.result = 1}.packet()};
    });
    ASSERT_TRUE(client_->typeInPopup(popup::kSendPresent, "bg/addressee_name", "nobody"));
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/check_nickname"));
    ASSERT_TRUE(client_->advanceUntil([&] { return client_->messageBox().has_value(); }));
    EXPECT_EQ(*client_->messageBox(), "Ашиглагдаагүй нэр.");
    ASSERT_TRUE(client_->tapInPopup(popup::kMessageBox, "bg/ok"));
    client_->respondTo(OP_CS_SEND_PRESENT, [](const CPacket&) {
        return std::vector<CPacket>{SendPresentReply{.result = 2}.packet()};
    });
    // The failed check does not block the button: the client sends the present anyway and leaves
    // the decision to the server, which answers with result 2.
    ASSERT_TRUE(tapIn(popup::kSendPresent, "bg/give_present"));
    ASSERT_TRUE(client_->advanceUntil([&] { return !client_->toasts().empty(); }));
    EXPECT_EQ(client_->toasts().back(), "Ашиглагдаагүй нэр.");
    EXPECT_FALSE(backdrop()) << "nothing is left over the screen";
    // A tap that reaches a channel button proves more than the flags do: no dialog, box or
    // backdrop covers the screen and input is running.
    EXPECT_TRUE(client_->advanceUntil([&] { return client_->tap("holdem_ch_0"); }));
}

// ---- mailbox ---------------------------------------------------------------------------------

class MailboxE2E : public EconomyDialogsE2E {
protected:
    void SetUp() override {
        EconomyDialogsE2E::SetUp();
        // A fatal failure in the base SetUp returns from that function only. Without this check
        // the list would be sent to a client that never reached the channel.
        if (HasFatalFailure()) {
            return;
        }
        MailList list;
        list.mails = {{.mailId = 11, .kind = 1, .amount = 10'000'000, .text = "Bold"},
                      {.mailId = 12, .kind = 1, .amount = 20'000'000, .text = "Ann"},
                      {.mailId = 13, .kind = 1, .amount = 1'234, .text = "\xb0"}};
        ASSERT_NO_FATAL_FAILURE(
            deliver(list.packet(), [&] { return main().m_MailList.size() == 3; }));
    }
    // The mailbox must have been opened once before, since the popup is used without a null check.
    std::shared_ptr<engine::ui::ListView> rows() {
        return client_->popup(popup::kMailBox)->findAs<engine::ui::ListView>("bg/ListView_mail");
    }
    // A row carries the id of its mail as its tag, so the ids tell which mails are shown and in
    // what order.
    std::vector<int> rowIds() {
        std::vector<int> ids;
        for (const auto& row : rows()->getItems()) {
            ids.push_back(row->getTag());
        }
        return ids;
    }
    // Searches below the one row, because the rows share the button name "get_item". The index is
    // the position on the screen, not a mail id, and at() throws when there is no such row.
    bool tapRow(size_t index) { return client_->tap(*rows()->getItems().at(index), "get_item"); }
};

TEST_F(MailboxE2E, RowsShowTheListAndOneAcceptedPresentLeavesIt) {
    open<CMailBox>("mailBox", popup::kMailBox);
    ASSERT_EQ(rowIds(), (std::vector<int>{11, 12, 13}));
    // The sender line is built from the mail's text and the message line from its amount, grouped
    // in thousands.
    const auto& first = *rows()->getItems()[0];
    EXPECT_EQ(first.findAs<engine::ui::Text>("sender")->getString(), "Авсан Товч нэр : Bold");
    EXPECT_EQ(first.findAs<engine::ui::Text>("message")->getString(), "GOLD : 10,000,000");
    EXPECT_EQ(rows()->getItems()[2]->findAs<engine::ui::Text>("sender")->getString(), "")
        << "a text that does not convert shows nothing";

    // Row 1 is mail 12, the middle one, so that a removal by the wrong index or from the wrong end
    // would show. The tap asks first; the request waits for OK in the box.
    ASSERT_TRUE(tapRow(1));
    ASSERT_EQ(client_->messageBox(), "Одоо бэлгээ авах уу?");
    client_->respondTo(OP_CS_ACCEPT_PRESENT, [](const CPacket& request) {
        const auto accept = readAs<AcceptPresentRequest>(request);
        return std::vector<CPacket>{
            AcceptPresentReply{.result = 0, .mailId = accept.mailId}.packet()};
    });
    ASSERT_TRUE(client_->tapInPopup(popup::kMessageBox, "bg/ok"));
    // The mail leaves the list when the server's success has been read, not when OK is tapped.
    ASSERT_TRUE(client_->advanceUntil([&] { return main().m_MailList.size() == 2; }));
    EXPECT_EQ(readAs<AcceptPresentRequest>(client_->sent(OP_CS_ACCEPT_PRESENT).back()).mailId, 12);
    EXPECT_EQ(rowIds(), (std::vector<int>{11, 13})) << "the others keep their order";
    EXPECT_FALSE(main().areListenersPaused());

    // Cancel accepts nothing.
    ASSERT_TRUE(tapRow(0));
    ASSERT_TRUE(client_->tapInPopup(popup::kMessageBox, "bg/cancel"));
    // Still the one accept from before, so cancel has added none.
    EXPECT_EQ(client_->sendAttempts(OP_CS_ACCEPT_PRESENT), 1u);

    ASSERT_TRUE(client_->tapInPopup(popup::kMailBox, "bg/close_mailbox"));
    EXPECT_FALSE(backdrop());
    EXPECT_TRUE(client_->find("Node_MyInfo")->isVisible());
}

// The open mailbox keeps its rows and fills them again when a new list comes: each row must show
// and accept its new mail, whether the list grew or shrank.
TEST_F(MailboxE2E, ANewListWhileOpenRefillsTheRowsAndEachAcceptsItsOwnMail) {
    open<CMailBox>("mailBox", popup::kMailBox);
    // Holding the row also keeps its address from being used again, so the comparison at the end
    // really tells a refilled row from a new one.
    const auto firstRow = rows()->getItems().at(0);
    struct Case {
        std::vector<MailRecord> mails;
        const char* lastMessage;
    };
    // The list grows from three to four, shrinks to one, and then changes only the amount under
    // the same id. A row that compared ids to decide whether to refill would fail the last case.
    const Case cases[] = {
        {{{.mailId = 21, .kind = 1, .amount = 30'000'000, .text = "Cid"},
          {.mailId = 22, .kind = 1, .amount = 40'000'000, .text = "Dee"},
          {.mailId = 23, .kind = 1, .amount = 50'000'000, .text = "Eve"},
          {.mailId = 24, .kind = 1, .amount = 60'000'000, .text = "Fay"}},
         "GOLD : 60,000,000"},
        {{{.mailId = 31, .kind = 1, .amount = 70'000'000, .text = "Gus"}}, "GOLD : 70,000,000"},
        // The same mail id again with another amount: the row must not keep the old one.
        {{{.mailId = 31, .kind = 1, .amount = 80'000'000, .text = "Gus"}}, "GOLD : 80,000,000"},
    };
    size_t accepts = 0;
    for (const Case& c : cases) {
        MailList list;
        list.mails = c.mails;
        // The first id alone is not enough for the wait: in the last case mail 31 is there
        // already, and just the amount shows that the new list has been read.
        ASSERT_NO_FATAL_FAILURE(deliver(list.packet(), [&] {
            return !main().m_MailList.empty() && main().m_MailList[0].mailId == c.mails[0].mailId &&
                   main().m_MailList.back().amount == c.mails.back().amount;
        }));
        std::vector<int> expected;
        for (const MailRecord& mail : c.mails) expected.push_back(mail.mailId);
        ASSERT_EQ(rowIds(), expected);
        const auto& last = *rows()->getItems().back();
        EXPECT_EQ(last.findAs<engine::ui::Text>("sender")->getString(),
                  "Авсан Товч нэр : " + c.mails.back().text);
        EXPECT_EQ(last.findAs<engine::ui::Text>("message")->getString(), c.lastMessage);
        // Takes the last row, the one that is new when the list grows and left over when it
        // shrinks, and checks that its button accepts the mail it now shows.
        ASSERT_TRUE(tapRow(c.mails.size() - 1));
        ASSERT_TRUE(client_->tapInPopup(popup::kMessageBox, "bg/ok"));
        // No responder is set in this test, so the accepts stay unanswered and the lists change
        // only by delivery. The count waited for rises to 1, 2 and 3.
        ASSERT_TRUE(client_->advanceUntilSent(OP_CS_ACCEPT_PRESENT, ++accepts));
        EXPECT_EQ(readAs<AcceptPresentRequest>(client_->sent(OP_CS_ACCEPT_PRESENT).back()).mailId,
                  c.mails.back().mailId);
    }
    EXPECT_EQ(rows()->getItems().at(0), firstRow) << "the row was filled again, not made anew";
}

TEST_F(MailboxE2E, AcceptAllSendsOneAcceptPerPresentInListOrder) {
    open<CMailBox>("mailBox", popup::kMailBox);
    ASSERT_TRUE(client_->tapInPopup(popup::kMailBox, "bg/get_total_item"));
    EXPECT_TRUE(main().areListenersPaused());
    // All three requests go out without waiting for a reply to the one before, since nothing
    // answers them here.
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_ACCEPT_PRESENT, 3));
    std::vector<int> ids;
    for (const CPacket& packet : client_->sent(OP_CS_ACCEPT_PRESENT)) {
        ids.push_back(readAs<AcceptPresentRequest>(packet).mailId);
    }
    EXPECT_EQ(ids, (std::vector<int>{11, 12, 13}));
    // The replies are sent by hand, one for each request. Each takes its own mail off the list
    // until none is left.
    for (int id : ids) {
        client_->send(AcceptPresentReply{.result = 0, .mailId = id}.packet());
    }
    ASSERT_TRUE(client_->advanceUntil([&] { return main().m_MailList.empty(); }));
    EXPECT_TRUE(rowIds().empty());
    // With the last row gone, the note for an empty mailbox takes its place.
    EXPECT_TRUE(client_->popup(popup::kMailBox)->findByPath("bg/empty_note")->isVisible());
    EXPECT_FALSE(main().areListenersPaused());

    // An empty mailbox: accept all sends nothing and leaves input alone.
    ASSERT_TRUE(client_->tapInPopup(popup::kMailBox, "bg/get_total_item"));
    // Still the three from before. Pausing input here would lock the screen, as no reply would
    // come to release it.
    EXPECT_EQ(client_->sendAttempts(OP_CS_ACCEPT_PRESENT), 3u);
    EXPECT_FALSE(main().areListenersPaused());
}

TEST_F(MailboxE2E, RefusedOrUnknownMailIdsLeaveTheRowsAsTheyAre) {
    open<CMailBox>("mailBox", popup::kMailBox);
    // The server refuses: a toast, every row stays.
    ASSERT_TRUE(tapRow(0));
    client_->respondTo(OP_CS_ACCEPT_PRESENT, [](const CPacket& request) {
        const auto accept = readAs<AcceptPresentRequest>(request);
        return std::vector<CPacket>{
            AcceptPresentReply{.result = 1, .mailId = accept.mailId}.packet()};
    });
    ASSERT_TRUE(client_->tapInPopup(popup::kMessageBox, "bg/ok"));
    ASSERT_TRUE(client_->advanceUntil([&] { return !client_->toasts().empty(); }));
    EXPECT_EQ(client_->toasts().back(), "수령에 실패 하였습니다.");
    // A refused present stays in the mailbox, and input comes back so that the player can try
    // again.
    EXPECT_EQ(rowIds(), (std::vector<int>{11, 12, 13}));
    EXPECT_FALSE(main().areListenersPaused());

    // A success for a mail id not in the list changes nothing.
    ASSERT_NO_FATAL_FAILURE(deliver(AcceptPresentReply{.result = 0, .mailId = 99}.packet(),
                                    [&] { return client_->logLines().size() > 0; }));
    // A reply that changes nothing leaves no state to wait for, so a few more frames give the
    // client time to read it before the rows are checked.
    client_->advance(5);
    EXPECT_EQ(rowIds(), (std::vector<int>{11, 12, 13}));
    EXPECT_EQ(main().m_MailList.size(), 3u);

    // A row whose present the list no longer holds asks for nothing and goes.
    main().m_MailList.erase(main().m_MailList.begin());
    // Mail 11 was taken from the list behind the dialog's back, so row 0 still shows it. The tap
    // finds no such mail, opens no box and removes the stale row.
    ASSERT_TRUE(tapRow(0));
    EXPECT_FALSE(client_->messageBox());
    EXPECT_EQ(rowIds(), (std::vector<int>{12, 13}));
    // The one attempt is the accept that the server refused at the start of the test.
    EXPECT_EQ(client_->sendAttempts(OP_CS_ACCEPT_PRESENT), 1u);
}

// ---- deposit request -------------------------------------------------------------------------

TEST_F(EconomyDialogsE2E, ADepositRequestIsBuiltWithTheButtonsAndWaitsFiveMinutes) {
    // The widget name is spelled "requstDeposit" in the layout, and the lookup needs it exactly
    // so.
    CDepositMoneyDlg& dialog = open<CDepositMoneyDlg>("requstDeposit", popup::kDepositMoney);
    EXPECT_EQ(textIn(popup::kDepositMoney, "bg/cash"), "0");
    EXPECT_EQ(textIn(popup::kDepositMoney, "bg/add_cash_0"), "+10,000");
    EXPECT_FALSE(client_->popup(popup::kDepositMoney)->findByPath("bg/bank_info")->isVisible());
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_0"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_1"));
    // The buttons add to what is there: 10,000 from the first and 20,000 from the second. The
    // field keeps plain digits, while the button titles are grouped.
    EXPECT_EQ(textIn(popup::kDepositMoney, "bg/cash"), "30000");
    ASSERT_TRUE(client_->typeInPopup(popup::kDepositMoney, "bg/deposited_name", "Bold Baatar"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(main().areListenersPaused());
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_DEPOSIT_REQUEST));
    const auto sent = readAs<DepositRequest>(client_->sent(OP_CS_DEPOSIT_REQUEST).back());
    EXPECT_EQ(sent.depositorName, "Bold Baatar");
    EXPECT_EQ(sent.amount, 30'000);

    // This reply carries nothing to compare, so the released input serves as the sign that it has
    // been read.
    ASSERT_NO_FATAL_FAILURE(
        deliver(DepositRequestReply{}.packet(), [&] { return !main().areListenersPaused(); }));
    EXPECT_EQ(client_->toasts().back(), "Төлбөр төлөх хүсэлт бүртгэгдлээ.");
    EXPECT_FALSE(backdrop());

    // Opened again at once: "ok" still waits, and keeps waiting while hidden.
    open<CDepositMoneyDlg>("requstDeposit", popup::kDepositMoney);
    EXPECT_FALSE(enabledIn(popup::kDepositMoney, "bg/ok"));
    ASSERT_TRUE(client_->tapInPopup(popup::kDepositMoney, "bg/close_deposit"));
    // Moves the cooldown on by hand while the dialog is hidden, to about two seconds before its
    // end, instead of running five minutes of frames.
    dialog.update(CDepositMoneyDlg::kCooldownSeconds - 2.0f);
    EXPECT_FALSE(enabledIn(popup::kDepositMoney, "bg/ok"));
    // 150 frames at 1/60 s are 2.5 seconds, enough for the two that were left. They run with the
    // dialog hidden, so the cooldown must count down in that state too.
    client_->advance(150);
    EXPECT_TRUE(enabledIn(popup::kDepositMoney, "bg/ok"));
}

TEST_F(EconomyDialogsE2E, ADepositRequestOfNothingOrOfAnAmountTheEditionRefusesStaysHere) {
    CDepositMoneyDlg& dialog = open<CDepositMoneyDlg>("requstDeposit", popup::kDepositMoney);
    ASSERT_TRUE(client_->typeInPopup(popup::kDepositMoney, "bg/deposited_name", "Bold"));
    // The untouched "0" is no request.
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    // 15,000 is not a whole 10,000 above 10,000.
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_0"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    // 10,000 and five times 1,000. Each button alone adds an accepted amount, but the sum is not,
    // so the check has to look at the total when OK is tapped.
    EXPECT_EQ(textIn(popup::kDepositMoney, "bg/cash"), "15000");
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    // No name.
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/reset_money"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_4"));
    client_->popup(popup::kDepositMoney)
        ->findAs<engine::ui::TextField>("bg/deposited_name")
        ->setString("");
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    EXPECT_TRUE(dialog.isVisible());
    // Covers all three attempts above: the zero, the 15,000 and the missing name.
    EXPECT_EQ(client_->sendAttempts(OP_CS_DEPOSIT_REQUEST), 0u);
    EXPECT_FALSE(main().areListenersPaused());

    // A sum above the most a request may name is refused and the amount stays; so is a field
    // that holds no amount at all.
    auto cash = client_->popup(popup::kDepositMoney)->findAs<engine::ui::TextField>("bg/cash");
    cash->setString("2147480000");
    // 2,147,480,000 + 10,000 = 2,147,490,000 lies above 2,147,483,647, the largest 32-bit signed
    // value, so the field keeps its amount. The 1,000 button still fits and gives 2,147,481,000.
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_0"));
    EXPECT_EQ(cash->getString(), "2147480000");
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    EXPECT_EQ(cash->getString(), "2147481000");
    cash->setString(std::to_string(kMax));
    // Adding 1,000 to the largest 64-bit value would overflow, so the limit has to be checked
    // without forming that sum.
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    EXPECT_EQ(cash->getString(), std::to_string(kMax));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    // Twenty digits do not fit in 64 bits, so this text cannot be read as an amount. Neither the
    // add button nor OK may turn it into some other number.
    cash->setString("99999999999999999999");
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_5"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    EXPECT_EQ(cash->getString(), "99999999999999999999");
    EXPECT_EQ(client_->sendAttempts(OP_CS_DEPOSIT_REQUEST), 0u);
}

// The server refuses a request it cannot take now (one within five minutes of the last, from an
// earlier run, say): the failure shows and the screen is usable again.
TEST_F(EconomyDialogsE2E, ADepositRequestTheServerRefusesLeavesTheScreenUsable) {
    open<CDepositMoneyDlg>("requstDeposit", popup::kDepositMoney);
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_0"));
    ASSERT_TRUE(client_->typeInPopup(popup::kDepositMoney, "bg/deposited_name", "Bold"));
    // A refused deposit comes back as the same result message that the shop's purchases use, which
    // is why the toast speaks of buying.
    client_->respondTo(OP_CS_DEPOSIT_REQUEST, [](const CPacket&) {
        return std::vector<CPacket>{BuyResultReply{.result = 1}.packet()};
    });
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    // The refusal must release input as a success does; otherwise the screen would stay locked
    // after the failed request.
    ASSERT_TRUE(client_->advanceUntil([&] { return !main().areListenersPaused(); }));
    EXPECT_EQ(client_->toasts().back(), "Buy Fail.");
    EXPECT_FALSE(backdrop());
    EXPECT_TRUE(client_->advanceUntil([&] { return client_->tap("holdem_ch_0"); }));
}

// These rules are static functions of the edition, so they are checked without a client.
TEST(DepositEditionRules, StepsAndAcceptedAmounts) {
    EXPECT_EQ(CDepositMoneyDlg::stepOf(4, 0), 10'000);
    EXPECT_EQ(CDepositMoneyDlg::stepOf(4, 5), 1'000);
    EXPECT_EQ(CDepositMoneyDlg::stepOf(0, 4), 2'000);
    EXPECT_EQ(CDepositMoneyDlg::stepOf(0, 5), 0) << "edition 0's last button adds nothing";
    // Button index 6 is past the last button and adds nothing, instead of reading outside a table.
    EXPECT_EQ(CDepositMoneyDlg::stepOf(4, 6), 0);
    // Edition 4 takes 5,000 and whole multiples of 10,000 but not 15,000, which edition 1 accepts.
    // Edition 0 refuses 50 and takes 100. The last amount is one more than the largest 32-bit
    // signed value.
    const struct {
        int edition;
        int64_t amount;
        bool accepted;
    } cases[] = {{4, 10'000, true}, {4, 20'000, true},   {4, 15'000, false},       {4, 5'000, true},
                 {4, 0, false},     {4, -10'000, false}, {0, 50, false},           {0, 100, true},
                 {0, 0, false},     {1, 15'000, true},   {1, 2'147'483'648, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(CDepositMoneyDlg::editionAccepts(c.edition, c.amount), c.accepted)
            << "edition " << c.edition << " amount " << c.amount;
    }
}

// Edition 0 prices the shop in small cash amounts, sells every avatar, builds deposits from
// 100 up and shows the operator's bank details.
class EditionZeroE2E : public EconomyDialogsE2E {
protected:
    // Read by the base SetUp, so the client starts in this edition and the rest of the setup stays
    // the same.
    int edition() const override { return 0; }
};

TEST_F(EditionZeroE2E, TheShopAndTheDepositRequestFollowTheEdition) {
    // Set before the dialog opens, which fills its two lines from these texts: entry 1 is the bank
    // line and entry 2 the WeChat line.
    main().m_LinkTexts[1] = "Bank 1234-5678";
    main().m_LinkTexts[2] = "wechat: pelora";
    CDepositMoneyDlg& deposit = open<CDepositMoneyDlg>("requstDeposit", popup::kDepositMoney);
    EXPECT_EQ(textIn(popup::kDepositMoney, "bg/bank_info"), "Bank 1234-5678");
    EXPECT_EQ(textIn(popup::kDepositMoney, "bg/wechat_id"), "wechat: pelora");
    EXPECT_TRUE(client_->popup(popup::kDepositMoney)->findByPath("bg/bank_info")->isVisible());
    EXPECT_FALSE(client_->popup(popup::kDepositMoney)->findByPath("bg/add_cash_5")->isVisible())
        << "it would add nothing";
    ASSERT_TRUE(client_->typeInPopup(popup::kDepositMoney, "bg/deposited_name", "Bold"));
    // The button is hidden in this edition, so its handler is called directly; the step is 0 and
    // the amount stays as it was.
    deposit.On_TouchEvent_AddCash(5);
    EXPECT_EQ(textIn(popup::kDepositMoney, "bg/cash"), "0");
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    EXPECT_EQ(client_->sendAttempts(OP_CS_DEPOSIT_REQUEST), 0u);
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/add_cash_0"));
    ASSERT_TRUE(tapIn(popup::kDepositMoney, "bg/ok"));
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_DEPOSIT_REQUEST));
    // The first button adds 100 in this edition, where edition 4 adds 10,000.
    EXPECT_EQ(readAs<DepositRequest>(client_->sent(OP_CS_DEPOSIT_REQUEST).back()).amount, 100);
    client_->send(DepositRequestReply{}.packet());
    // The backdrop has to lift before the shop's button can be tapped.
    ASSERT_TRUE(client_->advanceUntil([&] { return !backdrop(); }));

    // The shop checks this cash balance, which is separate from the money that the safe and the
    // presents use.
    me().cash = 1'500;
    CShopDlg& shop = open<CShopDlg>("shop", popup::kShop);
    const auto items =
        client_->popup(popup::kShop)->findAs<engine::ui::ListView>("bg/ListView_item");
    ASSERT_EQ(items->getItems().size(), 16u);
    shop.On_TouchEvent_Buy(5);  // 2,000 (scrolled out of sight: its handler, directly)
    // 2,000 is more than the 1,500 in cash, so the confirmation must not open even when the
    // handler is reached without a tap.
    EXPECT_FALSE(shop.buyPanel()->isVisible());
    // Position 3 in the list is item 4, as the request below confirms. It costs 1,000, which the
    // 1,500 covers.
    ASSERT_TRUE(client_->tap(*items->getItems()[3], "buy"));
    ASSERT_TRUE(shop.buyPanel()->isVisible());
    EXPECT_EQ(shop.buyPanel()->findAs<engine::ui::Text>("price")->getString(), "1,000");
    EXPECT_EQ(shop.buyPanel()->findAs<engine::ui::Text>("bonus_gold")->getString(), "100,000,000");
    ASSERT_TRUE(client_->tapInPopup(popup::kShop, "bg_buy/buy_item"));
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_BUY_ITEM));
    EXPECT_EQ(readAs<BuyItemRequest>(client_->sent(OP_CS_BUY_ITEM).back()).item, 4);
}

// ---- shop ------------------------------------------------------------------------------------

TEST_F(EconomyDialogsE2E, TheShopSellsWhatTheCashPaysForThroughItsConfirmation) {
    me().cash = 35'000;
    me().silver = 1'234;
    CShopDlg& shop = open<CShopDlg>("shop", popup::kShop);
    EXPECT_EQ(textIn(popup::kShop, "bg/my_info/name"), "tester");
    EXPECT_EQ(textIn(popup::kShop, "bg/my_info/cash"), "35,000");
    // The default money of the scripted account, which came with the logon reply; this test does
    // not set it itself.
    EXPECT_EQ(textIn(popup::kShop, "bg/my_info/money"), "250,000");
    EXPECT_EQ(textIn(popup::kShop, "bg/my_info/silver"), "1,234");
    const auto items =
        client_->popup(popup::kShop)->findAs<engine::ui::ListView>("bg/ListView_item");
    ASSERT_EQ(items->getItems().size(), 10u) << "edition 4 sells avatars 1 to 10";
    // Items are numbered from 1 and rows from 0, so item 3 is row 2.
    auto entry = [&](int item) { return items->getItems().at(static_cast<size_t>(item - 1)); };
    EXPECT_EQ(entry(3)->findAs<engine::ui::Text>("bonus")->getString(), "+30,000,000");

    // 40,000 is more than there is: nothing opens.
    ASSERT_TRUE(client_->tap(*entry(4), "buy"));
    EXPECT_FALSE(shop.buyPanel()->isVisible());
    ASSERT_TRUE(client_->tap(*entry(3), "buy"));
    ASSERT_TRUE(shop.buyPanel()->isVisible());
    // One panel serves both kinds of purchase and shows one of two backgrounds. Both are checked,
    // because a panel used before could still show the other one.
    EXPECT_FALSE(shop.buyPanel()->findByPath("bg_premium")->isVisible());
    EXPECT_TRUE(shop.buyPanel()->findByPath("bg_avatar")->isVisible());
    EXPECT_EQ(shop.buyPanel()->findAs<engine::ui::Text>("price")->getString(), "30,000");
    EXPECT_EQ(shop.buyPanel()->findAs<engine::ui::Text>("bonus_gold")->getString(), "30,000,000");
    // Esc takes the panel's cancel first, then the shop's close.
    EXPECT_EQ(handleBackKey(), BackKeyResult::PressedButton);
    // Esc closed the confirmation and left the shop open, so one key press takes back one step
    // only.
    EXPECT_FALSE(shop.buyPanel()->isVisible());
    EXPECT_TRUE(shop.isVisible());

    ASSERT_TRUE(client_->tapInPopup(popup::kShop, "bg/premium_item/buy"));
    EXPECT_TRUE(shop.buyPanel()->findByPath("bg_premium")->isVisible());
    EXPECT_FALSE(shop.buyPanel()->findByPath("bg_avatar")->isVisible());
    client_->respondTo(OP_CS_BUY_ITEM, [](const CPacket&) {
        return std::vector<CPacket>{BuyResultReply{.result = 0}.packet()};
    });
    ASSERT_TRUE(client_->tapInPopup(popup::kShop, "bg_buy/buy_item"));
    // The panel closes as the request goes out, and input stays paused until the result arrives,
    // so the same purchase cannot be confirmed twice.
    EXPECT_FALSE(shop.buyPanel()->isVisible());
    EXPECT_TRUE(main().areListenersPaused());
    ASSERT_TRUE(client_->advanceUntil([&] { return !main().areListenersPaused(); }));
    // Item 0 stands for the premium membership; the avatars start at 1.
    EXPECT_EQ(readAs<BuyItemRequest>(client_->sent(OP_CS_BUY_ITEM).back()).item, 0);
    EXPECT_EQ(client_->toasts().back(), "Buy Success.");

    // The server refuses one: the shop stays open over the backdrop.
    client_->respondTo(OP_CS_BUY_ITEM, [](const CPacket&) {
        return std::vector<CPacket>{BuyResultReply{.result = 1}.packet()};
    });
    // The panel opens for an avatar after it was last used for the premium item, and the purchase
    // is then refused by the server.
    ASSERT_TRUE(client_->tap(*entry(3), "buy"));
    ASSERT_TRUE(client_->tapInPopup(popup::kShop, "bg_buy/buy_item"));
    ASSERT_TRUE(client_->advanceUntil([&] { return !main().areListenersPaused(); }));
    EXPECT_EQ(client_->toasts().back(), "Buy Fail.");
    EXPECT_TRUE(shop.isVisible());
    EXPECT_TRUE(backdrop());

    // The cash spent elsewhere before the confirmation: the purchase does not go out.
    ASSERT_TRUE(client_->tap(*entry(3), "buy"));
    me().cash = 100;
    // The panel opened while the cash still covered the 30,000. The cash is compared again on
    // confirming, and with 100 left the purchase is dropped.
    ASSERT_TRUE(client_->tapInPopup(popup::kShop, "bg_buy/buy_item"));
    // The two are the premium purchase and the refused avatar; the last confirmation added none.
    EXPECT_EQ(client_->sendAttempts(OP_CS_BUY_ITEM), 2u);

    // The confirmation is still open after the dropped purchase, so the first Esc closes it and
    // the second closes the shop.
    EXPECT_EQ(handleBackKey(), BackKeyResult::PressedButton);
    EXPECT_EQ(handleBackKey(), BackKeyResult::PressedButton);
    EXPECT_FALSE(shop.isVisible());
    EXPECT_FALSE(backdrop());
}

TEST_F(EconomyDialogsE2E, TheShopFollowsTheBalancesThePremiumTimeAndTheCashRefresh) {
    CShopDlg& shop = open<CShopDlg>("shop", popup::kShop);
    // Without a premium membership there is no time left to show, so the day field starts hidden.
    EXPECT_FALSE(client_->popup(popup::kShop)->findByPath("bg/my_info/day")->isVisible());

    // The cash button asks once, then waits.
    const size_t asked = client_->sendAttempts(OP_CS_CASH_QUERY);
    ASSERT_TRUE(client_->tapInPopup(popup::kShop, "bg/my_info/cash"));
    // The second tap finds the button disabled, so quick taps cannot flood the server with cash
    // queries.
    EXPECT_FALSE(client_->tapInPopup(popup::kShop, "bg/my_info/cash")) << "disabled";
    EXPECT_EQ(client_->sendAttempts(OP_CS_CASH_QUERY), asked + 1);
    ASSERT_NO_FATAL_FAILURE(
        deliver(CashReply{77'000}.packet(), [&] { return me().cash == 77'000; }));
    EXPECT_EQ(textIn(popup::kShop, "bg/my_info/cash"), "77,000");
    // The button must come back within 120 frames, which is two seconds at 1/60 s each.
    ASSERT_TRUE(
        client_->advanceUntil([&] { return enabledIn(popup::kShop, "bg/my_info/cash"); }, 120));

    // Money from the server shows at once.
    ASSERT_NO_FATAL_FAILURE(deliver(UserMoney{.result = 0, .money = 9'876'543}.packet(),
                                    [&] { return me().money == 9'876'543; }));
    // The shop is open while the balance changes, so it has to refresh itself and not wait for the
    // next time it is shown.
    EXPECT_EQ(textIn(popup::kShop, "bg/my_info/money"), "9,876,543");

    // A new built-in avatar shows at once; the record's user id is the logon's.
    ASSERT_NO_FATAL_FAILURE(deliver(
        ProfilePhoto{.userId = me().userId, .kind = 0, .avatarValue = 7, .length = 0}.packet(),
        [&] { return me().avatarIndex == 7; }));
    EXPECT_EQ(client_->popup(popup::kShop)
                  ->findAs<engine::ui::ImageView>("bg/my_info/avatar")
                  ->getTextureName(),
              "Common/Avatar2/Vedad_avatar_07.png");

    // A premium member sees the days and the time left.
    ASSERT_NO_FATAL_FAILURE(deliver(PremiumReply{.level = 1, .secondsLeft = 90'061.0}.packet(),
                                    [&] { return me().premiumLevel == 1; }));
    // 90,061 seconds are 86,400 + 3,600 + 60 + 1, so one day and 01:01 with one second to spare.
    // The 30 frames allowed are half a second of play, which does not use up that second and turn
    // the minute.
    ASSERT_TRUE(
        client_->advanceUntil([&] { return textIn(popup::kShop, "bg/my_info/day") == "1"; }, 30));
    EXPECT_TRUE(client_->popup(popup::kShop)->findByPath("bg/my_info/day")->isVisible());
    EXPECT_EQ(textIn(popup::kShop, "bg/my_info/hour_minute"), "01:01");
    EXPECT_TRUE(client_->popup(popup::kShop)->findByPath("bg/my_info/mark_premium")->isVisible());
    (void)shop;
}

}  // namespace
