// The sign-up dialog's rules on their own: the two check rules and the order in which the
// submit rules complain (the character classes are the shared sign-up rules', in rules/).

#include "scenes/entry/member_join_rules.h"

#include <gtest/gtest.h>

#include "app/text/message_catalogue.h"

namespace {

using member_join::JoinForm;

// One row of a check table; an empty complaint means the text must pass.
struct CheckCase {
    const char* text;
    std::optional<int> complaint;
};

// The rows sit on both edges of the length range: 5 characters fail, 6 and 20 pass, 21 fail. The
// rows with a capital or a space have a valid length, so only the class rule can reject them.
TEST(MemberJoinRules, IdCheckWantsSixToTwentyLowerCaseCharacters) {
    const CheckCase cases[] = {
        {"abcde", kMsgIdLength},
        {"abcdef", std::nullopt},
        {"abcdefghij0123456789", std::nullopt},
        {"abcdefghij0123456789x", kMsgIdLength},
        {"Abcdef", kMsgLowercaseAndDigitsOnly},
        {"abc def", kMsgLowercaseAndDigitsOnly},
        // Six Hangul syllables are six characters (18 bytes): long enough, wrong class.
        {"\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C\xED\x95\x9C",
         kMsgLowercaseAndDigitsOnly},
        // Seven ASCII bytes, but only five characters: too short.
        {"ab\xED\x95\x9C\xC3\xA9", kMsgIdLength},
    };
    for (const CheckCase& c : cases) {
        // The text is streamed into the failure message, since the loop would otherwise not show
        // which row failed.
        EXPECT_EQ(member_join::idCheckComplaint(c.text), c.complaint) << c.text;
    }
}

// The edges are 2 and 13 characters, which fail, and 3 and 12, which pass. The three syllables
// meet the minimum length, so the complaint must come from the class rule.
TEST(MemberJoinRules, NicknameCheckWantsThreeToTwelveLowerCaseCharacters) {
    const CheckCase cases[] = {
        {"ab", kMsgNicknameLength},
        {"abc", std::nullopt},
        {"abcdefghijkl", std::nullopt},
        {"abcdefghijklm", kMsgNicknameLength},
        {"abC", kMsgLowercaseAndDigitsOnly},
        {"\xEA\xB9\x80\xEC\x94\xA8\xEB\x84\xA4", kMsgLowercaseAndDigitsOnly},  // three syllables
    };
    for (const CheckCase& c : cases) {
        EXPECT_EQ(member_join::nicknameCheckComplaint(c.text), c.complaint) << c.text;
    }
}

// The baseline that the tests below alter. It breaks no rule: ID and nickname match their
// confirmed copies, the ID differs from both nickname and password, the password has 7 bytes, and
// the phone is all digits. Any complaint in a changed form therefore comes from the change.
JoinForm validForm() {
    JoinForm form;
    form.id = form.confirmedId = "player01";
    form.nickname = form.confirmedNickname = "nick01";
    form.password = form.passwordAgain = "secret1";
    form.phone = "99112233";
    return form;
}

TEST(MemberJoinRules, RequiredFieldsAreIdNicknameAndBothPasswords) {
    EXPECT_TRUE(member_join::hasRequiredFields(validForm()));
    // Pointers to members let one loop empty each required field in turn.
    for (std::string JoinForm::*field :
         {&JoinForm::id, &JoinForm::nickname, &JoinForm::password, &JoinForm::passwordAgain}) {
        // A fresh form each round, so exactly one field is empty.
        JoinForm form = validForm();
        form.*field = "";
        EXPECT_FALSE(member_join::hasRequiredFields(form));
    }
    // The phone is the one typed field that may be missing.
    JoinForm noPhone = validForm();
    noPhone.phone = "";
    EXPECT_TRUE(member_join::hasRequiredFields(noPhone));
}

// One submit case: its name for failure messages, the edit made to the valid form, and the
// expected complaint. The edit is a plain function pointer, so its lambda cannot capture anything.
struct JoinCase {
    const char* what;
    void (*change)(JoinForm&);
    std::optional<int> complaint;
};

// Rows that break a single rule show that it is enforced; rows that break two fix which one speaks
// first. A row aimed at a later rule must keep the earlier ones satisfied: the nickname "player01"
// is also set as confirmed, or the nickname check would complain before the comparison with the
// ID.
TEST(MemberJoinRules, SubmitComplainsAboutTheFirstBrokenRule) {
    const JoinCase cases[] = {
        {"valid", [](JoinForm&) {}, std::nullopt},
        {"empty phone passes", [](JoinForm& f) { f.phone = ""; }, std::nullopt},
        {"ID never confirmed", [](JoinForm& f) { f.confirmedId = ""; }, kMsgCheckIdDuplicate},
        {"ID changed after the check", [](JoinForm& f) { f.id = "player02"; },
         kMsgCheckIdDuplicate},
        {"ID rule before nickname rule",
         [](JoinForm& f) {
             // Both confirmations are missing, and the ID's complaint must win.
             f.confirmedId = "";
             f.confirmedNickname = "";
         },
         kMsgCheckIdDuplicate},
        {"nickname never confirmed", [](JoinForm& f) { f.confirmedNickname = ""; },
         kMsgCheckNicknameDuplicate},
        {"nickname changed after the check", [](JoinForm& f) { f.nickname = "nick02"; },
         kMsgCheckNicknameDuplicate},
        {"password equals the ID", [](JoinForm& f) { f.password = f.passwordAgain = "player01"; },
         kMsgIdEqualsPassword},
        {"ID equals the nickname",
         [](JoinForm& f) { f.nickname = f.confirmedNickname = "player01"; }, kMsgIdEqualsNickname},
        {"password of 5 bytes", [](JoinForm& f) { f.password = f.passwordAgain = "abc12"; },
         kMsgPasswordLength},
        {"password of 13 bytes",
         [](JoinForm& f) { f.password = f.passwordAgain = "abcdefghij123"; }, kMsgPasswordLength},
        {"password of 12 bytes", [](JoinForm& f) { f.password = f.passwordAgain = "abcdefghij12"; },
         std::nullopt},
        // Two Hangul syllables: 6 bytes, so the length rule passes and the class rule fails.
        {"password length counts bytes",
         [](JoinForm& f) { f.password = f.passwordAgain = "\xED\x95\x9C\xEA\xB8\x80"; },
         kMsgLowercaseAndDigitsOnly},
        {"passwords differ", [](JoinForm& f) { f.passwordAgain = "secret2"; }, kMsgPasswordsDiffer},
        {"length rule before the match rule",
         [](JoinForm& f) {
             // Three bytes each and different from one another, so the length and match rules are
             // both broken.
             f.password = "abc";
             f.passwordAgain = "abd";
         },
         kMsgPasswordLength},
        {"phone with a dash", [](JoinForm& f) { f.phone = "9911-2233"; }, kMsgPhoneNumberDigits},
        {"phone rule before the password class rule",
         [](JoinForm& f) {
             // "Secret1" has 7 bytes and is repeated correctly, so it gets past length and match;
             // its capital would fail the class rule, but the phone is tested before that.
             f.phone = "x";
             f.password = f.passwordAgain = "Secret1";
         },
         kMsgPhoneNumberDigits},
        {"upper-case password", [](JoinForm& f) { f.password = f.passwordAgain = "Secret1"; },
         kMsgLowercaseAndDigitsOnly},
    };
    for (const JoinCase& c : cases) {
        // Starting from a new valid form keeps one row's edit from leaking into the next.
        JoinForm form = validForm();
        c.change(form);
        EXPECT_EQ(member_join::joinComplaint(form), c.complaint) << c.what;
    }
}

}  // namespace
