#include "server/account_service.h"

#include "engine/base/log.h"
#include "net/opcodes.h"
#include "server/log_text.h"
#include "server/premium_time.h"
#include "server/session/reply.h"

namespace pelora::server {

AccountService::AccountService(const ServerConfig& config, AccountStore& store,
                               ServerCounters& counters, const Clock& clock)
    : config_(config), store_(store), counters_(counters), clock_(clock) {}

std::span<const ServiceRoute<AccountService>> AccountService::routes() {
    static constexpr ServiceRoute<AccountService> kRoutes[] = {
        {OP_CS_CASH_QUERY, Phase::LoggedIn, &AccountService::onCashQuery},
        {OP_CS_SILVER_QUERY, Phase::LoggedIn, &AccountService::onSilverQuery},
        {OP_CS_PREMIUM_QUERY, Phase::LoggedIn, &AccountService::onPremiumQuery},
        {OP_CS_INAPP_KEY_QUERY, Phase::LoggedIn, &AccountService::onInAppKeyQuery},
        {OP_CS_EXTRA_INFO_QUERY, Phase::LoggedIn, &AccountService::onExtraInfoQuery},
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

// OP_CS_CASH_QUERY: no fields. Reply OP_SC_CASH: int64 cash.
void AccountService::onCashQuery(Session& session, CPacket&) {
    if (const auto account = currentAccount(session)) {
        CPacket answer(OP_SC_CASH);
        answer.append<std::int64_t>(account->cash);
        reply(session, answer, counters_);
    }
}

// OP_CS_SILVER_QUERY: no fields. Reply OP_SC_SILVER: int64 silver.
void AccountService::onSilverQuery(Session& session, CPacket&) {
    if (const auto account = currentAccount(session)) {
        CPacket answer(OP_SC_SILVER);
        answer.append<std::int64_t>(account->silver);
        reply(session, answer, counters_);
    }
}

// OP_CS_PREMIUM_QUERY: no fields.
// Reply OP_SC_PREMIUM: int32 premium level, float64 premium seconds left.
void AccountService::onPremiumQuery(Session& session, CPacket&) {
    if (const auto account = currentAccount(session)) {
        CPacket answer(OP_SC_PREMIUM);
        answer.append<std::int32_t>(premiumLevelNow(*account, clock_));
        answer.append<double>(premiumSecondsLeft(*account, clock_));
        reply(session, answer, counters_);
    }
}

// OP_CS_INAPP_KEY_QUERY: int32 edition id, int32 game kind.
// Reply OP_SC_INAPP_KEY: string public key.
void AccountService::onInAppKeyQuery(Session& session, CPacket& packet) {
    packet.read<std::int32_t>();
    packet.read<std::int32_t>();
    CPacket answer(OP_SC_INAPP_KEY);
    answer << config_.inAppPublicKey;
    reply(session, answer, counters_);
}

// OP_CS_EXTRA_INFO_QUERY: no fields.
// Reply OP_SC_EXTRA_INFO: string link text 1, string link text 2, string link text 3.
void AccountService::onExtraInfoQuery(Session& session, CPacket&) {
    CPacket answer(OP_SC_EXTRA_INFO);
    answer << std::string() << std::string() << std::string();
    reply(session, answer, counters_);
}

}  // namespace pelora::server
