/*
 * Re-reads the asking player's account from the store for each request, and counts refusals and
 * completions; a refusal is counted even when the session's log throttle drops its line.
 */
#include "server/economy/economy_request.h"

#include "engine/base/log.h"

namespace pelora::server {

std::optional<Account> askingAccount(AccountStore& store, Session& session) {
    auto account = store.findByUserId(session.state().userId);
    // A user id that now carries another login id is treated like a missing account.
    if (!account || account->loginId != session.state().loginId) {
        session.closeAfterFlush("account gone");
        return std::nullopt;
    }
    return account;
}

void noteRefused(Session& session, ServerCounters& counters, const char* what, const char* why) {
    counters.economyRequestsRefused.fetch_add(1, std::memory_order_relaxed);
    if (session.admitLog(SessionLogKind::kRefusedEconomyRequest)) {
        engine::log("session %llu: %s refused (%s)", static_cast<unsigned long long>(session.id()),
                    what, why);
    }
}

void noteDone(ServerCounters& counters) {
    counters.economyRequestsDone.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace pelora::server
