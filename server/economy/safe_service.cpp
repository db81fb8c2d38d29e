/*
 * Carries a safe request from a logged-in player to SafeDesk and sends back the balances it
 * returns, with the outcome going to the counters and the log.
 */
#include "server/economy/safe_service.h"

#include "engine/base/log.h"
#include "server/economy/economy_request.h"
#include "server/session/reply.h"

namespace pelora::server {

std::span<const ServiceRoute<SafeService>> SafeService::routes() {
    static constexpr ServiceRoute<SafeService> kRoutes[] = {
        route<&SafeService::onSafeInOut>(Phase::LoggedIn),
    };
    return kRoutes;
}

void SafeService::onSafeInOut(Session& session, const SafeInOutRequest& request) {
    const auto account = askingAccount(store_, session);
    if (!account) {
        return;
    }
    const SafeOutcome outcome = desk_.move(account->userId, request.mode, request.amount);
    // The two branches differ in bookkeeping alone. The reply after them is shared and has no
    // status field set here, so a refusal reaches the client as plain balances and its reason
    // stays with noteRefused.
    if (outcome.status == SafeStatus::Moved) {
        noteDone(counters_);
        engine::log("session %llu: safe %s %lld for user %u",
                    static_cast<unsigned long long>(session.id()),
                    request.mode == kSafeModeIn ? "in" : "out",
                    static_cast<long long>(request.amount), account->userId);
    } else {
        noteRefused(session, counters_, "safe movement", safeStatusName(outcome.status));
    }
    reply(session, SafeInOutReply{outcome.money, outcome.safeBalance}.packet(), counters_);
}

}  // namespace pelora::server
