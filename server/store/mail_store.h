#pragma once
// The mailboxes: presents waiting for their recipients. A mail's money is not in the table: it
// sits in the mail's own ledger pot (LedgerAccount::mail) from the send to the acceptance, so
// the ledger alone accounts for it. Rows are kept once accepted, as the record.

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

struct Mail {
    std::int32_t mailId = 0;
    std::uint32_t recipientId = 0;
    std::uint32_t senderId = 0;
    std::int32_t kind = 0;
    std::int64_t amount = 0;
    std::string text;  // bytes as stored (the sender's nickname, EUC-KR)
    bool waiting = true;
};

struct NewMail {
    std::uint32_t recipientId = 0;
    std::uint32_t senderId = 0;
    std::int32_t kind = 0;
    std::int64_t amount = 0;
    std::string_view text;
};

class MailStore {
public:
    MailStore(sqlite3* db, StatementCache& statements, const Clock& clock);

    // A new waiting mail inside the caller's transaction; its id. Throws StoreError when the
    // ids have run past what the wire's int32 can carry.
    std::int32_t post(Transaction& open, const NewMail& mail);
    // The recipient's waiting mail, oldest first, at most `max`.
    std::vector<Mail> waitingFor(std::uint32_t recipientId, std::size_t max);
    std::optional<Mail> find(std::int32_t mailId);
    // Marks a waiting mail accepted; false when it was not waiting.
    bool markAccepted(Transaction& open, std::int32_t mailId);

private:
    sqlite3* db_;
    StatementCache& statements_;
    const Clock& clock_;
};

}  // namespace pelora::server
