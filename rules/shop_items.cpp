/*
 * Answers price and bonus queries from constant tables, one per edition group, indexed directly by
 * item number. Both public functions pass their three tables to one shared lookup, which checks
 * the item and then picks the table by edition. Position is the only link between an item and its
 * values, so the price and bonus tables must keep the same item order.
 */
#include "rules/shop_items.h"

#include <array>

namespace {

using ItemTable = std::array<int64_t, kShopItemCount>;

// By edition: every other edition, edition 0, edition 5.
constexpr ItemTable kPriceOther = {30000, 10000, 20000, 30000, 40000, 50000, 10000, 20000, 30000,
                                   40000, 50000, 60000, 70000, 80000, 60000, 70000, 80000};
// Items 1 to 5 and 6 to 10 carry the same five prices, and items 11 to 13 and 14 to 16 the same
// three.
constexpr ItemTable kPriceEdition0 = {30000, 100,  300,  500,  1000, 2000, 100,  300, 500,
                                      1000,  2000, 3000, 4000, 5000, 3000, 4000, 5000};
constexpr ItemTable kPriceEdition5 = {30000,  200000, 300000, 400000, 500000, 600000,
                                      200000, 300000, 400000, 500000, 600000, 700000,
                                      800000, 900000, 700000, 800000, 900000};

constexpr int64_t kM = 1'000'000;
constexpr ItemTable kBonusOther = {0,       10 * kM, 20 * kM, 30 * kM, 40 * kM, 50 * kM,
                                   10 * kM, 20 * kM, 30 * kM, 40 * kM, 50 * kM, 60 * kM,
                                   0,       0,       0,       0,       0};
// For items 1 to 16 the bonus is 100,000 times the edition 0 price: item 4 costs 1000 and brings
// 100 million.
constexpr ItemTable kBonusEdition0 = {0,        10 * kM,  30 * kM,  50 * kM,  100 * kM, 200 * kM,
                                      10 * kM,  30 * kM,  50 * kM,  100 * kM, 200 * kM, 300 * kM,
                                      400 * kM, 500 * kM, 300 * kM, 400 * kM, 500 * kM};
constexpr ItemTable kBonusEdition5 = {0,       10 * kM, 20 * kM, 30 * kM, 40 * kM, 50 * kM,
                                      10 * kM, 20 * kM, 30 * kM, 40 * kM, 50 * kM, 60 * kM,
                                      70 * kM, 80 * kM, 90 * kM, 70 * kM, 80 * kM};

// The table order is every other edition, edition 0, edition 5. All three have the same type, so
// swapped arguments would still compile and give wrong amounts.
int64_t lookUp(int item, int edition, const ItemTable& other, const ItemTable& zero,
               const ItemTable& five) {
    // Must come before the cast, which would turn -1 into a huge index.
    if (!isShopItem(item)) {
        return 0;
    }
    const auto index = static_cast<std::size_t>(item);
    switch (edition) {
        case 0:
            return zero[index];
        case 5:
            return five[index];
        // Any other number lands here, negative ones included; no edition is refused.
        default:
            return other[index];
    }
}

}  // namespace

int64_t shopItemPrice(int item, int edition) {
    return lookUp(item, edition, kPriceOther, kPriceEdition0, kPriceEdition5);
}

int64_t shopBonusGold(int item, int edition) {
    return lookUp(item, edition, kBonusOther, kBonusEdition0, kBonusEdition5);
}
