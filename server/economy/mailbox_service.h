#pragma once
// The mailbox: the list of a player's waiting presents and their acceptance. The list goes out
// when the client asks (after each logon) and, unasked, to a recipient who is on when a present
// arrives, so the badge and an open mailbox follow at once.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "server/economy/economy_settings.h"
#include "server/economy/present_desk.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

// The logged-in session of an account, or null.
using SessionFinder = std::function<std::shared_ptr<Session>(std::uint32_t userId)>;

class MailboxService {
public:
    MailboxService(const EconomySettings& settings, AccountStore& store, ServerCounters& counters,
                   PresentDesk& presents)
        : settings_(settings), store_(store), counters_(counters), presents_(presents) {}

    static std::span<const ServiceRoute<MailboxService>> routes();
    void setSessionFinder(SessionFinder finder) { findSession_ = std::move(finder); }

    // The account's waiting presents, oldest first, as many as one frame and the setting allow.
    MailList mailListOf(std::uint32_t userId);
    // Sends the list to the account's session when the player is on.
    void deliverTo(std::uint32_t userId);

private:
    void onMailListQuery(Session& session, const MailListQuery& request);
    void onAcceptPresent(Session& session, const AcceptPresentRequest& request);

    const EconomySettings& settings_;
    AccountStore& store_;
    ServerCounters& counters_;
    PresentDesk& presents_;
    SessionFinder findSession_;
};

}  // namespace pelora::server
