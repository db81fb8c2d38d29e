#pragma once
// Sending a present. The answer goes to the sender with the sender's new money; the recipient,
// when on, gets the mailbox's new list at once, and otherwise finds it after the next logon.

#include <span>

#include "net/messages/economy_messages.h"
#include "server/economy/mailbox_service.h"
#include "server/economy/present_desk.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/store/account_store.h"

namespace pelora::server {

class PresentService {
public:
    PresentService(AccountStore& store, ServerCounters& counters, PresentDesk& presents,
                   MailboxService& mailbox)
        : store_(store), counters_(counters), presents_(presents), mailbox_(mailbox) {}

    static std::span<const ServiceRoute<PresentService>> routes();

private:
    void onSendPresent(Session& session, const SendPresentRequest& request);

    AccountStore& store_;
    ServerCounters& counters_;
    PresentDesk& presents_;
    MailboxService& mailbox_;
};

}  // namespace pelora::server
