// The sign-up rules at their edges: both the dialog and the server decide through these.

#include "rules/sign_up_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs whole sign-ups through isValid. Each refused row breaks exactly one rule and keeps the
// other fields valid, so a wrong result points at that rule.
TEST(SignUpRules, AcceptOnlyWhatTheDialogAllowsAtAndPastEachLimit) {
    struct Case {
        const char* what;
        // The case owns its texts because sign_up::Fields holds only views; they stay valid while
        // the row is being checked.
        std::string id, nickname, password, phone;
        bool valid;
    };
    // Limits are tested in pairs, at the edge and one past it: an ID of 20 bytes passes and 21
    // fails. The Hangul nicknames are 6 and 4 bytes long, within the 3 to 12 allowed, so it is the
    // character rule that refuses them.
    const Case cases[] = {
        {"shortest of everything", "abcde1", "abc", "pass12", "", true},
        {"longest of everything", std::string(20, 'a'), std::string(12, 'b'), std::string(12, 'c'),
         std::string(20, '0'), true},
        {"ID one short", "abcd1", "abc", "pass12", "", false},
        {"ID one long", std::string(21, 'a'), "abc", "pass12", "", false},
        {"nickname one short", "abcde1", "ab", "pass12", "", false},
        {"nickname one long", "abcde1", std::string(13, 'b'), "pass12", "", false},
        {"password one short", "abcde1", "abc", "pass1", "", false},
        {"password one long", "abcde1", "abc", std::string(13, 'c'), "", false},
        {"upper case in the ID", "Abcde1", "abc", "pass12", "", false},
        {"Hangul nickname", "abcde1", "\xEA\xB0\x80\xEA\xB0\x80", "pass12", "", false},
        {"ID equal to the password", "abcde1", "abc", "abcde1", "", false},
        {"ID equal to the nickname", "abcdef", "abcdef", "pass12", "", false},
        {"phone with a dash", "abcde1", "abc", "pass12", "010-1", false},
        {"phone one long", "abcde1", "abc", "pass12", std::string(21, '1'), false},
        {"all good", "player01", "nick01", "pass01", "0123456789", true},
        {"SQL in the ID", "a'--;x", "nick01", "pass01", "", false},
        {"EUC-KR Hangul nickname", "player01", "\xB0\xA1\xB0\xA1", "pass01", "", false},
        {"upper-case password", "player01", "nick01", "Pass01", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign_up::isValid({c.id, c.nickname, c.password, c.phone}), c.valid) << c.what;
    }
}

// Calls the two character checks directly, because through isValid a length rule could hide their
// answer, as with the empty text.
TEST(SignUpRules, CharacterClassesLookAtEveryByte) {
    EXPECT_TRUE(sign_up::isLowerAlphanumeric(""));
    EXPECT_TRUE(sign_up::isLowerAlphanumeric("abc0129xyz"));
    EXPECT_FALSE(sign_up::isLowerAlphanumeric("abcD"));
    EXPECT_FALSE(sign_up::isLowerAlphanumeric("ab c"));
    EXPECT_FALSE(sign_up::isLowerAlphanumeric("ab_c"));
    EXPECT_FALSE(sign_up::isLowerAlphanumeric("\xED\x95\x9C"));  // a Hangul syllable
    // The explicit length keeps the zero byte and the c after it in the view. Built from the bare
    // literal, the view would end after "ab" and pass.
    EXPECT_FALSE(sign_up::isLowerAlphanumeric(std::string_view("ab\0c", 4)));

    EXPECT_TRUE(sign_up::isAllDigits(""));
    EXPECT_TRUE(sign_up::isAllDigits("0123456789"));
    // Neither a leading plus nor a space between digits is skipped or trimmed.
    EXPECT_FALSE(sign_up::isAllDigits("+97699"));
    EXPECT_FALSE(sign_up::isAllDigits("99 11"));
}

}  // namespace
