/*
 * Receives a logged-in client's deposit request, passes it to the desk and answers with one
 * packet, either the deposit reply or the purchase failure. Each outcome is also noted in the
 * server's counters. The route table ties the message to its handler and to the phase in which it
 * is accepted.
 */
#include "server/economy/deposit_service.h"

#include "engine/base/log.h"
#include "net/messages/result_codes.h"
#include "server/economy/economy_request.h"
#include "server/session/reply.h"

namespace pelora::server {

std::span<const ServiceRoute<DepositService>> DepositService::routes() {
    // Static storage keeps the returned span valid after the function ends.
    static constexpr ServiceRoute<DepositService> kRoutes[] = {
        route<&DepositService::onDepositRequest>(Phase::LoggedIn),
    };
    return kRoutes;
}

void DepositService::onDepositRequest(Session& session, const DepositRequest& request) {
    const auto account = askingAccount(store_, session);
    if (!account) {
        return;
    }
    const DepositOutcome outcome =
        desk_.request(account->userId, request.depositorName, request.amount);
    if (outcome.status != DepositStatus::Done) {
        noteRefused(session, counters_, "deposit request", depositStatusName(outcome.status));
        reply(session, BuyResultReply{result::kBuyFailed}.packet(), counters_);
        return;
    }
    noteDone(counters_);
    // The casts match the format's long long specifiers whatever the width of the underlying
    // types.
    engine::log("session %llu: deposit request %lld of %lld from user %u",
                static_cast<unsigned long long>(session.id()),
                static_cast<long long>(outcome.requestId), static_cast<long long>(request.amount),
                account->userId);
    reply(session, DepositRequestReply{}.packet(), counters_);
}

}  // namespace pelora::server
