#include "server/economy/economy_service.h"

#include "engine/base/log.h"
#include "net/messages/account_messages.h"
#include "net/messages/table_messages.h"
#include "server/session/reply.h"

namespace pelora::server {

namespace {

const char* refusalName(RefillStatus status) {
    switch (status) {
        case RefillStatus::OverLimit:
            return "silver over the free-refill limit";
        case RefillStatus::NoneLeftToday:
            return "no refill left today";
        case RefillStatus::NothingToTopUp:
            return "silver at the refill amount already";
        case RefillStatus::Granted:
            break;
    }
    return "granted";
}

}  // namespace

EconomyService::EconomyService(const ServerConfig& config, AccountStore& store,
                               ServerCounters& counters, const Clock& clock)
    : store_(store),
      counters_(counters),
      refills_(config.economy, config.freeRefillLimit, store, clock) {}

std::span<const ServiceRoute<EconomyService>> EconomyService::routes() {
    static constexpr ServiceRoute<EconomyService> kRoutes[] = {
        route<&EconomyService::onRefill>(Phase::LoggedIn),
    };
    return kRoutes;
}

// A granted refill is answered with the player's new silver and the day's count
// (OP_SC_ROOM_USER_MONEY: own user id, silver, refills a day, refills used). A refused one is
// answered with the silver as it stands (OP_SC_SILVER), which the client shows without a box:
// it locks no input for a refill, so it is never left waiting either way.
void EconomyService::onRefill(Session& session, const RefillRequest&) {
    const auto account = store_.findByUserId(session.state().userId);
    if (!account || account->loginId != session.state().loginId) {
        session.closeAfterFlush("account gone");
        return;
    }
    const RefillOutcome outcome = refills_.refill(*account);
    if (outcome.status != RefillStatus::Granted) {
        counters_.refillsRefused.fetch_add(1, std::memory_order_relaxed);
        if (session.admitLog(SessionLogKind::kRefusedLobbyRequest)) {
            engine::log("session %llu: refill refused (%s)",
                        static_cast<unsigned long long>(session.id()), refusalName(outcome.status));
        }
        reply(session, SilverReply{outcome.silver}.packet(), counters_);
        return;
    }
    counters_.refillsGranted.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: refill %d of %d for user %u, silver now %lld",
                static_cast<unsigned long long>(session.id()), outcome.used, outcome.granted,
                account->userId, static_cast<long long>(outcome.silver));
    reply(session,
          RoomUserMoney{account->userId, outcome.silver, outcome.granted, outcome.used}.packet(),
          counters_);
}

}  // namespace pelora::server
