// The sign-up rules at their edges: both the dialog and the server decide through these.

#include "rules/sign_up_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SignUpRules, EachFieldAtAndPastItsLimits) {
    struct Case {
        const char* what;
        std::string id, nickname, password, phone;
        bool valid;
    };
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sign_up::isValid({c.id, c.nickname, c.password, c.phone}), c.valid) << c.what;
    }
}

}  // namespace
