/*
 * Takes a logged-in player's purchase request to ShopDesk and reports the outcome as a series of
 * packets. Nothing is sent until the desk has finished, so the balances in the replies are those
 * of a committed purchase. A refusal gets the purchase result alone, without balances.
 */
#include "server/economy/shop_service.h"

#include "engine/base/log.h"
#include "net/messages/account_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/result_codes.h"
#include "server/economy/economy_request.h"
#include "server/premium_time.h"
#include "server/session/reply.h"

namespace pelora::server {

std::span<const ServiceRoute<ShopService>> ShopService::routes() {
    static constexpr ServiceRoute<ShopService> kRoutes[] = {
        route<&ShopService::onBuyItem>(Phase::LoggedIn),
    };
    return kRoutes;
}

void ShopService::onBuyItem(Session& session, const BuyItemRequest& request) {
    const auto buyer = askingAccount(store_, session);
    if (!buyer) {
        return;
    }
    const ShopOutcome outcome = desk_.buy(buyer->userId, request.item);
    if (outcome.status != ShopStatus::Bought) {
        // The reason is noted on the server; the client sees the same failure code for each kind
        // of refusal.
        noteRefused(session, counters_, "purchase", shopStatusName(outcome.status));
        reply(session, BuyResultReply{result::kBuyFailed}.packet(), counters_);
        return;
    }
    noteDone(counters_);
    engine::log("session %llu: user %u bought item %d",
                static_cast<unsigned long long>(session.id()), buyer->userId, request.item);
    reply(session, CashReply{outcome.cash}.packet(), counters_);
    if (outcome.premium) {
        // The buyer read at the top predates the purchase and still has the old premium end, so
        // the account is read again. If it cannot be found, the premium reply is left out and the
        // purchase result still follows.
        if (const auto after = store_.findByUserId(buyer->userId)) {
            reply(session,
                  PremiumReply{premiumLevelNow(*after, clock_), premiumSecondsLeft(*after, clock_)}
                      .packet(),
                  counters_);
        }
    } else {
        reply(session, UserMoney{result::kOk, outcome.money}.packet(), counters_);
    }
    reply(session, BuyResultReply{result::kOk}.packet(), counters_);
}

}  // namespace pelora::server
