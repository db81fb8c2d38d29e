#include "server/account_rules.h"

#include <gtest/gtest.h>

namespace pelora::server {
namespace {

TEST(SignUpRules, AcceptsOnlyWhatTheDialogAllows) {
    struct Case {
        const char* what;
        SignUpFields fields;
        bool valid;
    };
    const Case cases[] = {
        {"all good", {"player01", "nick01", "pass01", "0123456789"}, true},
        {"empty phone", {"player01", "nick01", "pass01", ""}, true},
        {"ID of 5", {"abcde", "nick01", "pass01", ""}, false},
        {"ID of 6", {"abcdef", "nick01", "pass01", ""}, true},
        {"ID of 21", {"abcdefghijklmnopqrstu", "nick01", "pass01", ""}, false},
        {"upper-case ID", {"Player01", "nick01", "pass01", ""}, false},
        {"SQL in the ID", {"a'--;x", "nick01", "pass01", ""}, false},
        {"nickname of 2", {"player01", "ab", "pass01", ""}, false},
        {"nickname of 13", {"player01", "abcdefghijklm", "pass01", ""}, false},
        {"Hangul nickname", {"player01", "\xB0\xA1\xB0\xA1", "pass01", ""}, false},
        {"password of 5", {"player01", "nick01", "pass0", ""}, false},
        {"password of 13", {"player01", "nick01", "pass012345678", ""}, false},
        {"upper-case password", {"player01", "nick01", "Pass01", ""}, false},
        {"ID equals password", {"player01", "nick01", "player01", ""}, false},
        {"ID equals nickname", {"player01", "player01", "pass01", ""}, false},
        {"phone with a dash", {"player01", "nick01", "pass01", "012-345"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidSignUp(c.fields), c.valid) << c.what;
    }
}

TEST(OperatorRules, AllowAnyPrintableIdButNoColonOrControlBytes) {
    EXPECT_TRUE(isValidOperatorLoginId("o'neil\"; DROP TABLE accounts;--"));
    EXPECT_TRUE(isValidOperatorLoginId("\xB0\xA1user"));
    EXPECT_FALSE(isValidOperatorLoginId(""));
    EXPECT_FALSE(isValidOperatorLoginId("a:b"));
    EXPECT_FALSE(isValidOperatorLoginId("line\nbreak"));
    EXPECT_FALSE(isValidOperatorLoginId(std::string(65, 'a')));
    EXPECT_FALSE(isValidOperatorNickname("tab\tbed"));
}

}  // namespace
}  // namespace pelora::server
