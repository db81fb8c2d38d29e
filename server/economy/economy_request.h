#pragma once
// What the economy's services share: the asking player's account read fresh, and one log line
// and one count per request done or refused.

#include <cstdint>
#include <optional>

#include "server/server_counters.h"
#include "server/session/session.h"
#include "server/store/account_store.h"

namespace pelora::server {

// The logged-in session's account, read fresh so balances are current; nullopt (and the session
// closing) when it has gone.
std::optional<Account> askingAccount(AccountStore& store, Session& session);

// Counts a refusal and logs it (throttled per session); `what` and `why` are our own texts.
void noteRefused(Session& session, ServerCounters& counters, const char* what, const char* why);
void noteDone(ServerCounters& counters);

}  // namespace pelora::server
