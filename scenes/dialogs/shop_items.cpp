/*
 * Looks up an item's price and bonus in fixed tables, with the item number as the index. Editions
 * 0 and 5 have tables of their own and every other edition shares the default pair. Both public
 * functions choose a table and leave the range check to lookUp.
 */
#include "scenes/dialogs/shop_items.h"

#include <array>
#include <cstddef>

namespace shop_items {

namespace {

using Table = std::array<int64_t, kItemCount>;

// Each table has kItemCount places. Too many values would not compile, but missing ones would
// silently become 0, so a new item needs a value in all six tables.
constexpr Table kPrice = {30000, 10000, 20000, 30000, 40000, 50000, 10000, 20000, 30000,
                          40000, 50000, 60000, 70000, 80000, 60000, 70000, 80000};
// Item 2 costs 300 here, 20,000 in the default table and 300,000 in edition 5.
constexpr Table kPriceEdition0 = {30000, 100,  300,  500,  1000, 2000, 100,  300, 500,
                                  1000,  2000, 3000, 4000, 5000, 3000, 4000, 5000};
constexpr Table kPriceEdition5 = {30000,  200000, 300000, 400000, 500000, 600000,
                                  200000, 300000, 400000, 500000, 600000, 700000,
                                  800000, 900000, 700000, 800000, 900000};

constexpr int64_t M = 1'000'000;
// Items 12 to 16 carry no bonus in these editions.
constexpr Table kBonus = {0,      10 * M, 20 * M, 30 * M, 40 * M, 50 * M, 10 * M, 20 * M, 30 * M,
                          40 * M, 50 * M, 60 * M, 0,      0,      0,      0,      0};
// From item 1 on, each bonus is 100,000 times the edition 0 price: item 4 costs 1,000 and brings
// 100,000,000.
constexpr Table kBonusEdition0 = {0,       10 * M,  30 * M,  50 * M,  100 * M, 200 * M,
                                  10 * M,  30 * M,  50 * M,  100 * M, 200 * M, 300 * M,
                                  400 * M, 500 * M, 300 * M, 400 * M, 500 * M};
constexpr Table kBonusEdition5 = {0,      10 * M, 20 * M, 30 * M, 40 * M, 50 * M,
                                  10 * M, 20 * M, 30 * M, 40 * M, 50 * M, 60 * M,
                                  70 * M, 80 * M, 90 * M, 70 * M, 80 * M};

// Valid numbers run from 0 to 16. The check precedes the cast, which would turn a negative number
// into a huge index.
int64_t lookUp(const Table& table, int item) {
    if (item < 0 || item >= kItemCount) {
        return 0;
    }
    return table[static_cast<std::size_t>(item)];
}

}  // namespace

int64_t priceOf(int edition, int item) {
    const Table& table = edition == 0 ? kPriceEdition0 : edition == 5 ? kPriceEdition5 : kPrice;
    return lookUp(table, item);
}

int64_t bonusOf(int edition, int item) {
    const Table& table = edition == 0 ? kBonusEdition0 : edition == 5 ? kBonusEdition5 : kBonus;
    return lookUp(table, item);
}

}  // namespace shop_items
