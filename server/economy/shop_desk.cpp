/*
 * Sells shop items for cash inside one transaction: the buyer is read, the price goes to the
 * house, the account gets its membership time or avatar, and a bonus, if the item has one, is paid
 * in game money. Commit comes last, so a return before it leaves the purchase undone. The item's
 * price and bonus both depend on the edition.
 */
#include "server/economy/shop_desk.h"

#include <algorithm>

#include "rules/shop_items.h"

namespace pelora::server {

const char* shopStatusName(ShopStatus status) {
    switch (status) {
        case ShopStatus::Bought:
            return "bought";
        case ShopStatus::NoSuchItem:
            return "no such item";
        case ShopStatus::NotEnoughCash:
            return "not enough cash";
        case ShopStatus::Overflow:
            return "balance out of range";
    }
    return "unknown";
}

std::int64_t ShopDesk::premiumEndAfterPurchase(const Account& account) const {
    const std::int64_t now = unixSeconds(clock_);
    // Time still left is kept and the purchase is added to it. With now 1000 and a purchase of
    // 300, an end of 1500 becomes 1800, while an end of 800 has passed and gives 1300. At level 0
    // the stored end is ignored.
    const std::int64_t from = account.premiumLevel >= 1 ? std::max(now, account.premiumUntil) : now;
    return from + settings_.premiumPurchaseTime.count();
}

ShopOutcome ShopDesk::buy(std::uint32_t userId, std::int32_t item) {
    ShopOutcome outcome;
    if (!isShopItem(item)) {
        outcome.status = ShopStatus::NoSuchItem;
        return outcome;
    }
    const bool premium = item == kShopPremiumItem;
    const std::int64_t price = shopItemPrice(item, edition_);
    const std::int64_t bonus = shopBonusGold(item, edition_);

    // Opened before the account is read, so the level, end and money used below belong to the same
    // transaction as the payment.
    Transaction open = store_.transaction();
    const auto account = store_.findByUserId(userId);
    if (!account) {
        outcome.status = ShopStatus::NoSuchItem;
        return outcome;
    }
    const auto paid =
        store_.ledger().transfer(open, {LedgerAccount::player(userId, BalanceKind::Cash),
                                        LedgerAccount::house(BalanceKind::Cash), price,
                                        premium ? "shop premium" : "shop avatar"});
    if (!paid.done()) {
        outcome.status = ShopStatus::NotEnoughCash;
        return outcome;
    }
    outcome.cash = paid.fromAfter;
    outcome.money = account->money;
    if (premium) {
        // Raises a player without membership to level 1 and leaves a higher level as it is.
        store_.setPremium(open, userId, std::max(account->premiumLevel, 1),
                          premiumEndAfterPurchase(*account));
    } else {
        store_.setBuiltInAvatar(open, userId, item);
    }
    if (bonus > 0) {
        const auto given = store_.ledger().transfer(
            open, {LedgerAccount::house(BalanceKind::Money),
                   LedgerAccount::player(userId, BalanceKind::Money), bonus, "shop bonus"});
        // The payment and the avatar or membership change were made under the same transaction, so
        // leaving here without a commit drops them along with the bonus.
        if (!given.done()) {
            outcome.status = ShopStatus::Overflow;
            return outcome;
        }
        outcome.money = given.toAfter;
    }
    open.commit();
    outcome.premium = premium;
    return outcome;
}

}  // namespace pelora::server
