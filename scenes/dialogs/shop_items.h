#pragma once
// The shop's items by edition: item 0 is the premium membership, items 1 to 16 avatar
// pictures that come with bonus game money. Prices are in cash.

#include <cstdint>

namespace shop_items {

inline constexpr int kPremium = 0;
inline constexpr int kItemCount = 17;

// The price of an item in cash; 0 for a number outside the table.
int64_t priceOf(int edition, int item);
// The bonus money of an avatar item; 0 where the edition gives none.
int64_t bonusOf(int edition, int item);

}  // namespace shop_items
