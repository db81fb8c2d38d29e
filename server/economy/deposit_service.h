#pragma once
// Deposit requests from the client's dialog. A recorded request is answered with the deposit
// reply. The reply carries no result, so a refused one is answered with the purchase result's
// failure instead: the client then unlocks its input and says "Buy Fail." rather than waiting
// for ever or saying the request was registered.

#include <span>

#include "net/messages/economy_messages.h"
#include "server/core/clock.h"
#include "server/economy/deposit_desk.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class DepositService {
public:
    DepositService(const ServerConfig& config, AccountStore& store, ServerCounters& counters,
                   const Clock& clock)
        : store_(store), counters_(counters), desk_(config.economy, config.edition, store, clock) {}

    static std::span<const ServiceRoute<DepositService>> routes();

private:
    void onDepositRequest(Session& session, const DepositRequest& request);

    AccountStore& store_;
    ServerCounters& counters_;
    DepositDesk desk_;
};

}  // namespace pelora::server
