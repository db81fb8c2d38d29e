/*
 * Spot-checks the shop tables and the deposit rule with rows of inputs and expected results. Each
 * loop prints the item or amount with its edition on failure, so a broken row can be found without
 * a debugger.
 */
#include "rules/shop_items.h"

#include <gtest/gtest.h>

#include "rules/deposit_rules.h"

namespace {

TEST(ShopItems, PricesAndBonusesFollowTheEdition) {
    struct Case {
        int item, edition;
        int64_t price, bonus;
    };
    // Item 0 appears in all three edition groups because its price stays 30000 and its bonus 0.
    // Items 12 and 13 show a price without a bonus outside editions 0 and 5.
    const Case cases[] = {
        {0, 4, 30000, 0},
        {0, 0, 30000, 0},
        {0, 5, 30000, 0},
        {4, 0, 1000, 100'000'000},
        {5, 0, 2000, 200'000'000},
        {1, 4, 10000, 10'000'000},
        {11, 4, 60000, 60'000'000},
        {12, 4, 70000, 0},
        {16, 5, 900000, 80'000'000},
        {14, 5, 700000, 90'000'000},
        {13, 1, 80000, 0},
        {16, 0, 5000, 500'000'000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shopItemPrice(c.item, c.edition), c.price) << c.item << "/" << c.edition;
        EXPECT_EQ(shopBonusGold(c.item, c.edition), c.bonus) << c.item << "/" << c.edition;
    }
}

TEST(ShopItems, ANumberOutsideTheListIsNoItem) {
    // The values sit just below the range, just past it (17 is kShopItemCount) and far beyond it.
    for (const int item : {-1, 17, 1 << 30}) {
        EXPECT_FALSE(isShopItem(item));
        EXPECT_EQ(shopItemPrice(item, 4), 0);
        EXPECT_EQ(shopBonusGold(item, 0), 0);
    }
}

TEST(DepositRules, TheEditionsRulesAndTheBounds) {
    struct Case {
        int64_t amount;
        int edition;
        bool allowed;
    };
    // The same rule differs by edition: edition 4 refuses 15000 but takes 5000, and edition 0
    // takes 100 but refuses 50. The last two rows straddle the largest signed 32-bit value.
    const Case cases[] = {
        {10000, 4, true},
        {20000, 4, true},
        {15000, 4, false},
        {5000, 4, true},
        {50, 0, false},
        {100, 0, true},
        {0, 4, false},
        {-10000, 4, false},
        {2'147'483'647, 1, true},
        {2'147'483'648, 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isDepositAmountAllowed(c.amount, c.edition), c.allowed)
            << c.amount << "/" << c.edition;
    }
}

}  // namespace
