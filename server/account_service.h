#pragma once
// The logged-in player's questions about the account: the player's record, cash, silver,
// premium time, profile pictures, the store's key and the extra links. Runs on the
// io_context thread; every route needs a logon.

#include <functional>
#include <optional>
#include <span>

#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/table_messages.h"
#include "server/core/clock.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class AccountService {
public:
    AccountService(const ServerConfig& config, AccountStore& store, ServerCounters& counters,
                   const Clock& clock);

    static std::span<const ServiceRoute<AccountService>> routes();
    // Runs after each cash reply (the store offers a purchase to a player who is short).
    void setAfterCashReply(std::function<void(Session&, const Account&)> after) {
        afterCashReply_ = std::move(after);
    }

private:
    void onCashQuery(Session& session, const CashQuery& request);
    void onSilverQuery(Session& session, const SilverQuery& request);
    void onPremiumQuery(Session& session, const PremiumQuery& request);
    void onInAppKeyQuery(Session& session, const InAppKeyQuery& request);
    void onExtraInfoQuery(Session& session, const ExtraInfoQuery& request);
    void onUserInfoQuery(Session& session, const UserInfoQuery& request);
    void onProfilePhotoRequest(Session& session, const ProfilePhotoRequest& request);

    // The account of a logged-in session, read fresh so balances are current; nullopt (and
    // the session closing) when it has gone.
    std::optional<Account> currentAccount(Session& session);

    const ServerConfig& config_;
    AccountStore& store_;
    ServerCounters& counters_;
    const Clock& clock_;
    std::function<void(Session&, const Account&)> afterCashReply_;
};

}  // namespace pelora::server
