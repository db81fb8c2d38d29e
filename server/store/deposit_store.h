#pragma once
// Deposit requests: a player says a payment was made outside the game; an operator checks it
// and settles the request, which credits the cash (through the ledger, by the caller).

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/core/clock.h"
#include "server/store/statement_cache.h"
#include "server/store/transaction.h"

namespace pelora::server {

struct DepositRecord {
    std::int64_t requestId = 0;
    std::uint32_t userId = 0;
    std::string loginId;        // of the account, for the operator's list
    std::string depositorName;  // bytes as the client sent them
    std::int64_t amount = 0;
    std::int64_t requestedAt = 0;  // Unix seconds
    std::optional<std::int64_t> settledAt;
};

class DepositStore {
public:
    DepositStore(sqlite3* db, StatementCache& statements, const Clock& clock);

    std::int64_t record(std::uint32_t userId, std::string_view depositorName, std::int64_t amount);
    // When the account last asked; nullopt when it never has.
    std::optional<std::int64_t> lastRequestAt(std::uint32_t userId);
    // Oldest first; the settled ones too when `withSettled`.
    std::vector<DepositRecord> list(bool withSettled);
    std::optional<DepositRecord> find(std::int64_t requestId);
    // False when the request was settled already (or is unknown).
    bool markSettled(Transaction& open, std::int64_t requestId);

private:
    sqlite3* db_;
    StatementCache& statements_;
    const Clock& clock_;
};

}  // namespace pelora::server
