/*
 * Pins accepted and refused operator login IDs, and one refused nickname.
 */
#include "server/account_rules.h"

#include <gtest/gtest.h>

namespace pelora::server {
namespace {

TEST(OperatorRules, AllowAnyPrintableIdButNoColonOrControlBytes) {
    EXPECT_TRUE(isValidOperatorLoginId("o'neil\"; DROP TABLE accounts;--"));
    // Bytes from 0x80 up must not count as control bytes, even where char is signed.
    EXPECT_TRUE(isValidOperatorLoginId("\xB0\xA1user"));
    EXPECT_FALSE(isValidOperatorLoginId(""));
    EXPECT_FALSE(isValidOperatorLoginId("a:b"));
    EXPECT_FALSE(isValidOperatorLoginId("line\nbreak"));
    // One byte over the limit.
    EXPECT_FALSE(isValidOperatorLoginId(std::string(65, 'a')));
    EXPECT_FALSE(isValidOperatorNickname("tab\tbed"));
}

}  // namespace
}  // namespace pelora::server
