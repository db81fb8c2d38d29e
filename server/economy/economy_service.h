#pragma once
// The money requests of a logged-in player that the house answers: the free refill. Runs on
// the io_context thread; the money moves only through the ledger.

#include <span>

#include "net/messages/lobby_messages.h"
#include "server/core/clock.h"
#include "server/economy/refill_desk.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class EconomyService {
public:
    EconomyService(const ServerConfig& config, AccountStore& store, ServerCounters& counters,
                   const Clock& clock);

    static std::span<const ServiceRoute<EconomyService>> routes();

private:
    void onRefill(Session& session, const RefillRequest& request);

    AccountStore& store_;
    ServerCounters& counters_;
    RefillDesk refills_;
};

}  // namespace pelora::server
