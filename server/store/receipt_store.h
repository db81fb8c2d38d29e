#pragma once
// Store receipts that have been credited, by the store's order id: a receipt is credited once.

#include <sqlite3.h>

#include <cstdint>
#include <string_view>

#include "server/core/clock.h"
#include "server/store/statement_cache.h"
#include "server/store/transaction.h"

namespace pelora::server {

class ReceiptStore {
public:
    ReceiptStore(sqlite3* db, StatementCache& statements, const Clock& clock);

    // Records the order inside the caller's transaction; false when it was credited before.
    bool claim(Transaction& open, std::string_view orderId, std::uint32_t userId,
               std::int64_t amount);
    bool isCredited(std::string_view orderId);

private:
    sqlite3* db_;
    StatementCache& statements_;
    const Clock& clock_;
};

}  // namespace pelora::server
