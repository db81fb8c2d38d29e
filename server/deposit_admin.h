#pragma once
// The operator's side of deposit requests, from the command line: the list, and the
// settlement that credits the cash.

#include <ostream>
#include <string>

#include "server/store/account_store.h"

namespace pelora::server {

// One line per request, oldest first: number, account, amount, depositor name, when asked and
// whether settled. Names come from players and are shown escaped.
void writeDepositList(AccountStore& store, bool withSettled, std::ostream& out);

// Credits the request's amount as cash through the ledger; returns an empty string or the
// reason it failed. `creditedCash` gets the player's cash after.
std::string settleDepositRequest(AccountStore& store, std::int64_t requestId,
                                 std::int64_t& creditedCash);

}  // namespace pelora::server
