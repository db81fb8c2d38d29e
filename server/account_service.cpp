/*
 * Answers a logged-in session's account queries with one reply packet each, built from the store,
 * the config and the clock. The route table ties each request type to its handler and to the
 * LoggedIn phase. Handlers that report the player's own balances or premium time first go through
 * currentAccount, and send nothing when it finds no account. The service keeps no account data
 * between requests, so a change in the store shows in the next reply.
 */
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
    // Static because the returned span only points at the table, which must outlive the call.
    static constexpr ServiceRoute<AccountService> kRoutes[] = {
        route<&AccountService::onCashQuery>(Phase::LoggedIn),
        route<&AccountService::onSilverQuery>(Phase::LoggedIn),
        route<&AccountService::onPremiumQuery>(Phase::LoggedIn),
        route<&AccountService::onInAppKeyQuery>(Phase::LoggedIn),
        route<&AccountService::onExtraInfoQuery>(Phase::LoggedIn),
        route<&AccountService::onUserInfoQuery>(Phase::LoggedIn),
        route<&AccountService::onProfilePhotoRequest>(Phase::LoggedIn),
    };
    return kRoutes;
}

std::optional<Account> AccountService::currentAccount(Session& session) {
    auto account = store_.findByLoginId(session.state().loginId);
    // The user ID must match as well: an account created later under the same login ID is not the
    // one this session logged on to.
    if (!account || account->userId != session.state().userId) {
        engine::log("session %llu: account %s is gone",
                    static_cast<unsigned long long>(session.id()),
                    printableForLog(session.state().loginId).c_str());
        // The caller gets nullopt and must send no reply; the session is already on its way to
        // closing.
        session.closeAfterFlush("account gone");
        return std::nullopt;
    }
    return account;
}

void AccountService::onCashQuery(Session& session, const CashQuery&) {
    if (const auto account = currentAccount(session)) {
        reply(session, CashReply{account->cash}.packet(), counters_);
        // Counted before the hook runs, so the hook sees this query in the total. It also gets the
        // account as read for the reply.
        ++session.state().cashQueries;
        // The hook is optional, and calling an empty std::function would throw.
        if (afterCashReply_) {
            afterCashReply_(session, *account);
        }
    }
}

void AccountService::onSilverQuery(Session& session, const SilverQuery&) {
    if (const auto account = currentAccount(session)) {
        reply(session, SilverReply{account->silver}.packet(), counters_);
    }
}

void AccountService::onPremiumQuery(Session& session, const PremiumQuery&) {
    if (const auto account = currentAccount(session)) {
        // Level and time left are worked out from the clock at each query.
        const PremiumReply premium{premiumLevelNow(*account, clock_),
                                   premiumSecondsLeft(*account, clock_)};
        reply(session, premium.packet(), counters_);
    }
}

// One key for every edition and game kind.
void AccountService::onInAppKeyQuery(Session& session, const InAppKeyQuery&) {
    // Needs no account, so it is answered without a store lookup.
    reply(session, InAppKeyReply{config_.inAppPublicKey}.packet(), counters_);
}

// No link texts are kept yet: three empty ones.
void AccountService::onExtraInfoQuery(Session& session, const ExtraInfoQuery&) {
    reply(session, ExtraInfo{}.packet(), counters_);
}

void AccountService::onUserInfoQuery(Session& session, const UserInfoQuery&) {
    if (const auto account = currentAccount(session)) {
        UserInfo info;
        info.userId = account->userId;
        info.money = account->money;
        info.nickname = account->nickname;
        info.premiumLevel = premiumLevelNow(*account, clock_);
        info.safeBalance = account->safeBalance;
        info.silver = account->silver;
        reply(session, info.packet(), counters_);
    }
}

// uint32 user id. Any account's built-in avatar (kind 0, its avatar index, no picture bytes);
// an id no account has is not answered, whoever asks, so the answer tells nothing more than
// a seat on a table already shows.
void AccountService::onProfilePhotoRequest(Session& session, const ProfilePhotoRequest& request) {
    const std::uint32_t userId = request.userId;

    // Looks up the requested ID, not the session's own, so currentAccount does not fit here and a
    // miss leaves the session open.
    const auto account = store_.findByUserId(userId);
    if (!account) {
        return;
    }
    reply(session, ProfilePhoto{userId, 0, account->avatarIndex, 0, {}}.packet(), counters_);
}

}  // namespace pelora::server
