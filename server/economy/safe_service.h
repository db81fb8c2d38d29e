#pragma once
// The safe requests of a logged-in player. Every answer, a refusal too, carries the balances as
// they now stand: the client's safe waits for that one reply (it unlocks input and closes the
// dialog), and shows nothing else.

#include <span>

#include "net/messages/lobby_messages.h"
#include "server/economy/safe_desk.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class SafeService {
public:
    SafeService(AccountStore& store, ServerCounters& counters)
        : store_(store), counters_(counters), desk_(store) {}

    static std::span<const ServiceRoute<SafeService>> routes();

private:
    void onSafeInOut(Session& session, const SafeInOutRequest& request);

    AccountStore& store_;
    ServerCounters& counters_;
    SafeDesk desk_;
};

}  // namespace pelora::server
