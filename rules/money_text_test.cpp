/*
 * Checks the three money formatters against one shared table of amounts, so that each amount is
 * seen in its comma, chip and money form side by side. The parameterized test runs once per table
 * row, and two plain tests add the dollar prefix and the null output. The amounts sit around the
 * points where the text changes shape: zero, 999 and 1000, the negative numbers, and both ends of
 * the 64-bit range.
 */
#include "rules/money_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

// One amount with the text expected from each formatter. The won word is left out of the money
// text because the test appends it itself.
struct MoneyCase {
    long long amount;
    const char* comma;  // toStringWithComma
    const char* chip;   // toChipString without the dollar flag
    const char* money;  // toMoneyString without the won word
};

class MoneyText : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyText, FormatsTheAmount) {
    const MoneyCase& c = GetParam();
    EXPECT_EQ(toStringWithComma(c.amount, true), c.comma);
    EXPECT_EQ(toChipString(c.amount, false), c.chip);
    // Starts with content so that the comparison also proves the old text is replaced, not
    // appended to.
    std::string money = "left over";
    toMoneyString(c.amount, &money, false, 3);
    EXPECT_EQ(money, c.money);
    // Reuses the string that holds the first result, so a missing clear would show here too. The
    // number changes from 3 to 0 without any effect on the text.
    toMoneyString(c.amount, &money, true, 0);
    EXPECT_EQ(money, std::string(c.money) + "원");
}

// Chip labels shorten only positive thousands; below 1000 (negative amounts included) they show
// the magnitude, as the tables always have.
INSTANTIATE_TEST_SUITE_P(
    Amounts, MoneyText,
    ::testing::Values(MoneyCase{0, "0", "0", "0"}, MoneyCase{7, "7", "7", "7"},
                      MoneyCase{999, "999", "999", "999"}, MoneyCase{1000, "1,000", "1K", "1,000"},
                      MoneyCase{1999, "1,999", "1K", "1,999"},
                      MoneyCase{100000, "100,000", "100K", "100,000"},
                      MoneyCase{1234567, "1,234,567", "1,234K", "1,234,567"},
                      MoneyCase{-1, "1", "1", "-1"}, MoneyCase{-999, "999", "999", "-999"},
                      MoneyCase{-1234, "1,234", "1,234", "-1,234"},
                      MoneyCase{-5000, "5,000", "5,000", "-5,000"},
                      MoneyCase{-1234567, "1,234,567", "1,234,567", "-1,234,567"},
                      MoneyCase{LLONG_MAX, "9,223,372,036,854,775,807", "9,223,372,036,854,775K",
                                "9,223,372,036,854,775,807"},
                      MoneyCase{LLONG_MIN, "9,223,372,036,854,775,808", "9,223,372,036,854,775,808",
                                "-9,223,372,036,854,775,808"}));

// The prefix is independent of the shortening: 1500 still becomes 1K, while 0 and -5000 take the
// unshortened path behind the same prefix.
TEST(MoneyText, ChipLabelWithTheDollarPrefix) {
    EXPECT_EQ(toChipString(1500, true), "$ 1K");
    EXPECT_EQ(toChipString(0, true), "$ 0");
    EXPECT_EQ(toChipString(-5000, true), "$ 5,000");
}

TEST(MoneyText, MoneyStringIgnoresANullOut) {
    toMoneyString(1234, nullptr, true, 0);  // nothing to write into, nothing to crash on
    std::string out;
    toMoneyString(100, &out, false, 0);
    EXPECT_EQ(out, "100");
}

}  // namespace
