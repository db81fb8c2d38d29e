#pragma once
// The shop: items bought with cash at the edition's prices. The premium item adds time to the
// membership; an avatar item sets the player's built-in picture and brings its bonus game
// money from the house. The payment, the bonus and the change to the account stand or fall
// together in one transaction (reasons "shop premium", "shop avatar", "shop bonus").

#include <cstdint>

#include "server/core/clock.h"
#include "server/economy/economy_settings.h"
#include "server/store/account_store.h"

namespace pelora::server {

enum class ShopStatus {
    Bought,
    NoSuchItem,
    NotEnoughCash,
    Overflow,  // the bonus would take the money past 2^63
};

const char* shopStatusName(ShopStatus status);

struct ShopOutcome {
    ShopStatus status = ShopStatus::Bought;
    std::int64_t cash = 0;   // after the purchase
    std::int64_t money = 0;  // after the bonus
    bool premium = false;    // the item was the membership
};

class ShopDesk {
public:
    ShopDesk(const EconomySettings& settings, int edition, AccountStore& store, const Clock& clock)
        : settings_(settings), edition_(edition), store_(store), clock_(clock) {}

    ShopOutcome buy(std::uint32_t userId, std::int32_t item);

private:
    // The membership's new end: the purchase's time after the current end, or after now when
    // there is none left.
    std::int64_t premiumEndAfterPurchase(const Account& account) const;

    const EconomySettings& settings_;
    int edition_;
    AccountStore& store_;
    const Clock& clock_;
};

}  // namespace pelora::server
