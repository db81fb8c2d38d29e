#pragma once
// The shop's items, the same in the client's shop and the server: item 0 is the premium
// membership, items 1 to 16 the built-in avatar pictures that come with bonus game money, all
// paid in cash. Prices and bonuses differ by edition (0, 5, and every other edition).
//
// An item number outside 0..16 is no item: its price and bonus read 0, and isShopItem says no.

#include <cstdint>

constexpr int kShopPremiumItem = 0;
constexpr int kShopItemCount = 17;

constexpr bool isShopItem(int item) {
    return item >= 0 && item < kShopItemCount;
}

int64_t shopItemPrice(int item, int edition);
// The game money an avatar item brings. Editions other than 0 and 5 name no bonus for items
// 12 to 16: those give 0 (the picture alone).
int64_t shopBonusGold(int item, int edition);
