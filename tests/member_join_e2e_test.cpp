// The sign-up dialog in the whole client: the checks the server answers, every submit rule in
// its order, the sign-up itself, and edition 0's sponsor form.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/widgets/text_field.h"
#include "net/opcodes.h"
#include "scenes/entry/member_join_dlg.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using harness::ClientOptions;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns an owned string, so the result can be joined to a name or kept while a table points into
// it.
std::string shown(int entry) {
    return std::string(shownMessage(entry));
}

// The client on the login screen with the sign-up dialog open.
class SignUp {
public:
    // EXPECT is used throughout because a constructor cannot hold an ASSERT, which returns from
    // its function. After a failed step the remaining ones still run, and the test body goes on
    // with whatever state was reached.
    explicit SignUp(int edition = 4) : client_(optionsFor(edition)) {
        EXPECT_TRUE(client_.advanceUntilSent(OP_CS_VERSION_CHECK)) << client_.describe();
        client_.send(entry_messages::versionCheck(0));
        EXPECT_TRUE(client_.advanceUntil([&] {
            return client_.popup(popup::kLogIn) && client_.popup(popup::kLogIn)->isVisible();
        })) << client_.describe();
        EXPECT_TRUE(client_.tapInPopup(popup::kLogIn, "join")) << client_.describe();
        EXPECT_TRUE(dialog().isVisible());
    }

    ClientHarness& client() { return client_; }
    // The dialog, or an empty stand-in when it could not be made (the tests then fail on it).
    const engine::Node& dialog() {
        // Static, so the reference returned below stays valid after the call.
        static const std::shared_ptr<engine::Node> missing = engine::Node::create();
        // Looked up again on each call. The local pointer ends with the function, so the returned
        // reference relies on the client still holding the dialog.
        std::shared_ptr<engine::Node> popup = client_.popup(popup::kMemberJoin);
        return popup ? *popup : *missing;
    }

    // Replaces the field's text instead of adding to it, so a case can retype a field that is
    // already filled. With an empty text the field is just cleared and no typing takes place.
    void type(const char* field, const std::string& text) {
        auto widget = dialog().findAs<engine::ui::TextField>(field);
        ASSERT_TRUE(widget) << field;
        widget->setString("");
        if (!text.empty()) {
            ASSERT_TRUE(client_.type(dialog(), field, text)) << field << "\n" << client_.describe();
        }
    }
    bool tap(const char* button) { return client_.tap(dialog(), button); }

    // Presses a check button and lets the peer answer with `reply`.
    void check(const char* button, uint16_t requestOpcode, const CPacket& reply) {
        // Counts earlier requests first, so that an old one cannot satisfy the wait. On a second
        // press of the same button, before is 1 and the wait is for a count of 2.
        const size_t before = client_.sentCount(requestOpcode);
        ASSERT_TRUE(tap(button)) << client_.describe();
        ASSERT_TRUE(client_.advanceUntilSent(requestOpcode, before + 1)) << client_.describe();
        client_.send(reply);
        // The answer unlocks input again.
        ASSERT_TRUE(client_.advanceUntil([&] { return tapAllowed(); })) << client_.describe();
    }

    // The confirmation belongs to the exact text that was checked; typing another ID afterwards
    // makes the dialog ask for a new check.
    void confirmId(const std::string& id) {
        type("edit_ID", id);
        check("check_ID", OP_CS_MEMBER_ID_CHECK, entry_messages::memberCheck(1));
    }
    void confirmNickname(const std::string& nickname) {
        type("edit_Nick", nickname);
        check("check_Nick", OP_CS_PRESENT_NICK_CHECK, entry_messages::nickCheck(1));
    }
    // A form that passes every rule.
    void fillValidForm() {
        // The names need a full round trip to the server each, while the other fields are just
        // typed. Edition 0 also needs a confirmed sponsor, which this leaves out.
        confirmId("player01");
        confirmNickname("nick01");
        type("edit_PWD", "secret1");
        type("edit_PWD_Re", "secret1");
        type("edit_Phone", "99112233");
    }

    // The last toast since the mark, or "" when none came.
    void markToasts() { toastsSeen_ = client_.toasts().size(); }
    // Gives all toasts after the mark, in order: with 3 at the mark and 5 now, the last two. The
    // min() keeps the start inside the list, so a list shorter than the mark gives an empty
    // result.
    std::vector<std::string> newToasts() {
        std::vector<std::string> all = client_.toasts();
        return {all.begin() + static_cast<long>(std::min(toastsSeen_, all.size())), all.end()};
    }

    // The client pauses its listeners while it waits for an answer, so this also tells whether a
    // request is still open.
    bool tapAllowed() { return !client_.main().areListenersPaused(); }

private:
    // Static because it runs while client_ is being initialised, before the object is complete.
    static ClientOptions optionsFor(int edition) {
        ClientOptions options;
        options.edition = edition;
        return options;
    }

    ClientHarness client_;
    // Starting at 0, newToasts() without a mark returns all toasts since the client started.
    size_t toastsSeen_ = 0;
};

struct CheckCase {
    const char* text;
    const char* complaint;  // nullptr: the server is asked
};

TEST(MemberJoinE2E, IdCheckTestsLengthThenCharactersBeforeAskingTheServer) {
    // The table keeps bare pointers into these two strings, so they are named variables that
    // outlive it; the c_str() of a temporary would dangle.
    const std::string length = shown(kMsgIdLength);
    const std::string characters = shown(kMsgLowercaseAndDigitsOnly);
    const CheckCase cases[] = {
        {"abcde", length.c_str()},
        {"abcdefghij0123456789x", length.c_str()},
        {"Abcdef", characters.c_str()},
        {"abcdef", nullptr},
    };
    SignUp signUp;
    // The accepted ID has to come last. Its request is left unanswered, so input stays locked and
    // a further tap would fail. The lengths are 5 and 21 for the rejected texts, then 6 twice, so
    // "Abcdef" fails on its capital letter alone.
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.text);
        signUp.type("edit_ID", c.text);
        signUp.markToasts();
        ASSERT_TRUE(signUp.tap("check_ID"));
        if (c.complaint) {
            // A complaint is shown at once and the form stays usable.
            EXPECT_THAT(signUp.newToasts(), ElementsAre(c.complaint));
            EXPECT_TRUE(signUp.tapAllowed());
            continue;
        }
        EXPECT_THAT(signUp.newToasts(), IsEmpty());
        EXPECT_FALSE(signUp.tapAllowed()) << "input waits for the answer";
        ASSERT_TRUE(signUp.client().advanceUntilSent(OP_CS_MEMBER_ID_CHECK));
    }
    // Only the last ID reached the server.
    const std::vector<CPacket> asked = signUp.client().sent(OP_CS_MEMBER_ID_CHECK);
    // One request in total shows that the three rejected IDs were stopped in the dialog.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_THAT(entry_messages::strings(asked.front()), ElementsAre("abcdef"));
}

TEST(MemberJoinE2E, TheServersAnswersConfirmOrRejectTheNames) {
    SignUp signUp;
    signUp.type("edit_ID", "player01");
    signUp.markToasts();
    // For the ID check 0 means taken and 1 means available. The same text is then checked again,
    // so a rejection does not block a second try.
    signUp.check("check_ID", OP_CS_MEMBER_ID_CHECK, entry_messages::memberCheck(0));
    EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgIdTaken)));

    signUp.markToasts();
    signUp.check("check_ID", OP_CS_MEMBER_ID_CHECK, entry_messages::memberCheck(1));
    // The toast is the checked name followed directly by the message text.
    EXPECT_THAT(signUp.newToasts(), ElementsAre("player01" + shown(kMsgNameAvailable)));

    // A nickname with an upper-case letter or a Hangul syllable never reaches the server.
    for (const char* nickname : {"Nick01", "\xEA\xB9\x80nick"}) {
        // The second nickname starts with one syllable written as three UTF-8 bytes; the n after
        // \x80 is not a hex digit, so the escape ends there.
        signUp.type("edit_Nick", nickname);
        signUp.markToasts();
        ASSERT_TRUE(signUp.tap("check_Nick"));
        signUp.client().advance(3);
        EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgLowercaseAndDigitsOnly)));
    }
    // Covers both nicknames of the loop, after each had a few steps in which a request could have
    // gone out.
    EXPECT_EQ(signUp.client().sendAttempts(OP_CS_PRESENT_NICK_CHECK), 0u);

    // Two allowed characters, so the length rule is the one that is broken.
    signUp.type("edit_Nick", "ni");
    signUp.markToasts();
    ASSERT_TRUE(signUp.tap("check_Nick"));
    signUp.client().advance(3);
    EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgNicknameLength)));

    signUp.type("edit_Nick", "nick01");
    signUp.markToasts();
    signUp.check("check_Nick", OP_CS_PRESENT_NICK_CHECK, entry_messages::nickCheck(0));
    EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgNicknameTaken)));
    signUp.markToasts();
    signUp.check("check_Nick", OP_CS_PRESENT_NICK_CHECK, entry_messages::nickCheck(1));
    EXPECT_THAT(signUp.newToasts(), ElementsAre("nick01" + shown(kMsgNameAvailable)));
}

TEST(MemberJoinE2E, ASignUpSendsTheConfirmedNamesAndTheResultClosesTheDialog) {
    SignUp signUp;
    signUp.fillValidForm();
    // Marked after the form is filled, because confirming the two names shows toasts of its own.
    signUp.markToasts();
    ASSERT_TRUE(signUp.tap("join_ok"));
    ASSERT_TRUE(signUp.client().advanceUntilSent(OP_CS_MEMBER_JOIN)) << signUp.client().describe();
    EXPECT_THAT(signUp.newToasts(), IsEmpty());
    // The order of the strings is part of the message: ID, nickname, password, phone. The repeated
    // password is compared in the dialog and not sent.
    EXPECT_THAT(entry_messages::strings(signUp.client().sent(OP_CS_MEMBER_JOIN).front()),
                ElementsAre("player01", "nick01", "secret1", "99112233"));

    signUp.client().send(entry_messages::memberJoin(1));
    ASSERT_TRUE(signUp.client().advanceUntil([&] { return !signUp.dialog().isVisible(); }))
        << signUp.client().describe();
    EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgSignUpSucceeded)));
    EXPECT_TRUE(signUp.tapAllowed());
    // The password went to the server only.
    for (const std::string& line : signUp.client().logLines()) {
        EXPECT_EQ(line.find("secret1"), std::string::npos) << line;
    }
}

// change edits a form that was valid until then, and complaint is the message entry expected for
// it.
struct RuleCase {
    const char* what;
    std::function<void(SignUp&)> change;
    int complaint;
};

// Each case breaks one rule of a valid form, so the complaint shows which rule the dialog
// tested first; nothing is sent.
TEST(MemberJoinE2E, JoinComplainsAboutTheFirstBrokenRule) {
    const RuleCase cases[] = {
        {"ID changed after the check", [](SignUp& s) { s.type("edit_ID", "player02"); },
         kMsgCheckIdDuplicate},
        {"nickname changed after the check", [](SignUp& s) { s.type("edit_Nick", "nick02"); },
         kMsgCheckNicknameDuplicate},
        {"password equal to the ID",
         [](SignUp& s) {
             // Both password fields get the ID's text. At 8 lower-case letters and digits it meets
             // the length, character and equality rules, so just the likeness to the ID is left to
             // complain about.
             s.type("edit_PWD", "player01");
             s.type("edit_PWD_Re", "player01");
         },
         kMsgIdEqualsPassword},
        {"password too short",
         [](SignUp& s) {
             // Five characters, the same in both fields, so the two passwords do not differ as
             // well.
             s.type("edit_PWD", "abc12");
             s.type("edit_PWD_Re", "abc12");
         },
         kMsgPasswordLength},
        {"passwords differ", [](SignUp& s) { s.type("edit_PWD_Re", "secret2"); },
         kMsgPasswordsDiffer},
        {"phone with letters", [](SignUp& s) { s.type("edit_Phone", "9911abc"); },
         kMsgPhoneNumberDigits},
        {"upper-case password",
         [](SignUp& s) {
             s.type("edit_PWD", "Secret1");
             s.type("edit_PWD_Re", "Secret1");
         },
         kMsgLowercaseAndDigitsOnly},
    };
    SignUp signUp;
    signUp.fillValidForm();
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case. Both names are confirmed again as well, since a case may have
        // left a changed ID or nickname behind.
        signUp.fillValidForm();
        c.change(signUp);
        // Placed after the refill, whose name checks show toasts, so that the complaint is the
        // single new one.
        signUp.markToasts();
        ASSERT_TRUE(signUp.tap("join_ok")) << signUp.client().describe();
        signUp.client().advance(3);
        EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(c.complaint)));
    }
    // Counted once over all the cases: none of the presses may have tried to send a sign-up.
    EXPECT_EQ(signUp.client().sendAttempts(OP_CS_MEMBER_JOIN), 0u);
}

TEST(MemberJoinE2E, TheIdMustDifferFromTheNickname) {
    SignUp signUp;
    signUp.confirmId("player01");
    // The peer accepts the same text as ID and as nickname, so both are confirmed and the
    // comparison is left to the dialog. The phone stays empty, which is allowed.
    signUp.confirmNickname("player01");
    signUp.type("edit_PWD", "secret1");
    signUp.type("edit_PWD_Re", "secret1");
    signUp.markToasts();
    ASSERT_TRUE(signUp.tap("join_ok"));
    signUp.client().advance(3);
    EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgIdEqualsNickname)));
}

TEST(MemberJoinE2E, AnEmptyPhonePassesAndAMissingFieldDoesNothing) {
    SignUp signUp;
    signUp.fillValidForm();
    // An empty repeat field is treated as not filled in and ends the submit silently, unlike a
    // different text, which brings the complaint that the passwords differ.
    signUp.type("edit_PWD_Re", "");
    signUp.markToasts();
    ASSERT_TRUE(signUp.tap("join_ok"));
    signUp.client().advance(3);
    EXPECT_THAT(signUp.newToasts(), IsEmpty());
    EXPECT_EQ(signUp.client().sendAttempts(OP_CS_MEMBER_JOIN), 0u);

    signUp.type("edit_PWD_Re", "secret1");
    signUp.type("edit_Phone", "");
    // This press getting through also shows that the silent one before it did not leave input
    // locked.
    ASSERT_TRUE(signUp.tap("join_ok"));
    ASSERT_TRUE(signUp.client().advanceUntilSent(OP_CS_MEMBER_JOIN));
    // An empty phone is still sent as an empty fourth string, so the message keeps its shape.
    EXPECT_THAT(entry_messages::strings(signUp.client().sent(OP_CS_MEMBER_JOIN).front()),
                ElementsAre("player01", "nick01", "secret1", ""));
}

TEST(MemberJoinE2E, ShowingTheDialogAgainForgetsTheConfirmedId) {
    SignUp signUp;
    signUp.fillValidForm();
    ASSERT_TRUE(signUp.tap("join_cancel"));
    EXPECT_FALSE(signUp.dialog().isVisible());

    ASSERT_TRUE(signUp.client().tapInPopup(popup::kLogIn, "join"));
    EXPECT_EQ(signUp.dialog().findAs<engine::ui::TextField>("edit_ID")->getString(), "");
    // The same texts again, but only the nickname's confirmation survived.
    signUp.type("edit_ID", "player01");
    // Typed without a new check: it equals the nickname confirmed before the dialog was closed,
    // and that is enough.
    signUp.type("edit_Nick", "nick01");
    signUp.type("edit_PWD", "secret1");
    signUp.type("edit_PWD_Re", "secret1");
    signUp.markToasts();
    ASSERT_TRUE(signUp.tap("join_ok"));
    signUp.client().advance(3);
    EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgCheckIdDuplicate)));

    // Just the ID is confirmed again. That the sign-up then goes out shows that the nickname's
    // confirmation was kept.
    signUp.confirmId("player01");
    signUp.markToasts();
    ASSERT_TRUE(signUp.tap("join_ok"));
    EXPECT_TRUE(signUp.client().advanceUntilSent(OP_CS_MEMBER_JOIN));
}

TEST(MemberJoinE2E, ASignUpTheServerRefusesKeepsTheDialog) {
    SignUp signUp;
    signUp.fillValidForm();
    ASSERT_TRUE(signUp.tap("join_ok"));
    ASSERT_TRUE(signUp.client().advanceUntilSent(OP_CS_MEMBER_JOIN));
    signUp.markToasts();
    signUp.client().send(entry_messages::memberJoin(0));
    // The dialog stays open on a refusal, so the return of input is the sign that the answer was
    // handled.
    ASSERT_TRUE(signUp.client().advanceUntil([&] { return signUp.tapAllowed(); }));
    EXPECT_THAT(signUp.newToasts(), ElementsAre(shown(kMsgIdInUse)));
    EXPECT_TRUE(signUp.dialog().isVisible());
}

// Edition 0 asks for a sponsor, checked by the server (0 means found).
TEST(MemberJoinE2E, TheSponsorFormNeedsAConfirmedSponsor) {
    SignUp signUp(0);
    ASSERT_TRUE(signUp.dialog().findByPath("edit_Sponsor")) << signUp.client().describe();
    // Fills the fields shared with the other edition and leaves the sponsor empty.
    signUp.fillValidForm();

    // No sponsor typed: nothing at all.
    signUp.markToasts();
    ASSERT_TRUE(signUp.tap("join_ok"));
    signUp.client().advance(3);
    EXPECT_THAT(signUp.newToasts(), IsEmpty());

    signUp.type("edit_Sponsor", "boss77");
    // The mark from before the previous press still holds. That press showed nothing, so the one
    // toast found comes from this one.
    ASSERT_TRUE(signUp.tap("join_ok"));
    signUp.client().advance(3);
    EXPECT_THAT(signUp.newToasts(), ElementsAre("Sponsor Check Please"));

    signUp.markToasts();
    // The sponsor check reads the same kind of answer the other way round: 1 means not found here,
    // while it means available for an ID.
    signUp.check("check_Sponsor", OP_CS_MEMBER_SPONSOR_CHECK, entry_messages::memberCheck(1));
    EXPECT_THAT(signUp.newToasts(), ElementsAre("Find Fail"));
    // back() takes the latest request, the one this check has just sent.
    EXPECT_THAT(entry_messages::strings(signUp.client().sent(OP_CS_MEMBER_SPONSOR_CHECK).back()),
                ElementsAre("boss77"));
    signUp.markToasts();
    signUp.check("check_Sponsor", OP_CS_MEMBER_SPONSOR_CHECK, entry_messages::memberCheck(0));
    EXPECT_THAT(signUp.newToasts(), ElementsAre("Success"));

    signUp.type("edit_Wechat_ID", "wx_boss");
    signUp.type("edit_Email", "a@b.example");
    ASSERT_TRUE(signUp.tap("join_ok"));
    ASSERT_TRUE(signUp.client().advanceUntilSent(OP_CS_MEMBER_JOIN));
    // A single attempt in total: the presses without a sponsor and with an unconfirmed one sent
    // nothing.
    EXPECT_EQ(signUp.client().sendAttempts(OP_CS_MEMBER_JOIN), 1u);
    // Edition 0 appends sponsor, WeChat ID and e-mail after the usual four strings, which gives
    // seven.
    EXPECT_THAT(entry_messages::strings(signUp.client().sent(OP_CS_MEMBER_JOIN).front()),
                ElementsAre("player01", "nick01", "secret1", "99112233", "boss77", "wx_boss",
                            "a@b.example"));
}

}  // namespace
