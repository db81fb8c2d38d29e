#pragma once
// The shop's purchases. A purchase is answered with the new cash, then (for the membership)
// the premium level and time or (for an avatar) the new money, then the purchase's result,
// which unlocks the client's input last.

#include <span>

#include "net/messages/economy_messages.h"
#include "server/core/clock.h"
#include "server/economy/shop_desk.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class ShopService {
public:
    ShopService(const ServerConfig& config, AccountStore& store, ServerCounters& counters,
                const Clock& clock)
        : store_(store),
          counters_(counters),
          clock_(clock),
          desk_(config.economy, config.edition, store, clock) {}

    static std::span<const ServiceRoute<ShopService>> routes();

private:
    void onBuyItem(Session& session, const BuyItemRequest& request);

    AccountStore& store_;
    ServerCounters& counters_;
    const Clock& clock_;
    ShopDesk desk_;
};

}  // namespace pelora::server
