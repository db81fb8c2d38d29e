#include "server/account_service.h"

#include "engine/base/log.h"
#include "server/log_text.h"
#include "server/premium_time.h"
#include "server/session/reply.h"

namespace pelora::server {

AccountService::AccountService(const ServerConfig& config, AccountStore& store,
                               ServerCounters& counters, const Clock& clock)
    : config_(config), store_(store), counters_(counters), clock_(clock) {}

std::span<const ServiceRoute<AccountService>> AccountService::routes() {
    static constexpr ServiceRoute<AccountService> kRoutes[] = {
        route<&AccountService::onCashQuery>(Phase::LoggedIn),
        route<&AccountService::onSilverQuery>(Phase::LoggedIn),
        route<&AccountService::onPremiumQuery>(Phase::LoggedIn),
        route<&AccountService::onInAppKeyQuery>(Phase::LoggedIn),
        route<&AccountService::onExtraInfoQuery>(Phase::LoggedIn),
    };
    return kRoutes;
}

std::optional<Account> AccountService::currentAccount(Session& session) {
    auto account = store_.findByLoginId(session.state().loginId);
    if (!account || account->userId != session.state().userId) {
        engine::log("session %llu: account %s is gone",
                    static_cast<unsigned long long>(session.id()),
                    printableForLog(session.state().loginId).c_str());
        session.closeAfterFlush("account gone");
        return std::nullopt;
    }
    return account;
}

void AccountService::onCashQuery(Session& session, const CashQuery&) {
    if (const auto account = currentAccount(session)) {
        reply(session, CashReply{account->cash}.packet(), counters_);
    }
}

void AccountService::onSilverQuery(Session& session, const SilverQuery&) {
    if (const auto account = currentAccount(session)) {
        reply(session, SilverReply{account->silver}.packet(), counters_);
    }
}

void AccountService::onPremiumQuery(Session& session, const PremiumQuery&) {
    if (const auto account = currentAccount(session)) {
        const PremiumReply premium{premiumLevelNow(*account, clock_),
                                   premiumSecondsLeft(*account, clock_)};
        reply(session, premium.packet(), counters_);
    }
}

// One key for every edition and game kind.
void AccountService::onInAppKeyQuery(Session& session, const InAppKeyQuery&) {
    reply(session, InAppKeyReply{config_.inAppPublicKey}.packet(), counters_);
}

// No link texts are kept yet: three empty ones.
void AccountService::onExtraInfoQuery(Session& session, const ExtraInfoQuery&) {
    reply(session, ExtraInfo{}.packet(), counters_);
}

}  // namespace pelora::server
