#pragma once
// The money of one tournament, through the ledger: each entrant's buy-in goes into the
// tournament's pool account and his fee to the house, in one transaction; a cancelled entry
// gets both back; the prizes leave the pool by place. A bot's buy-in comes from the house and
// its prize goes back there; a bot pays no fee (it would be the house paying itself).

#include <cstdint>

#include "server/store/account_store.h"
#include "server/store/ledger.h"

namespace pelora::server {

class PrizePool {
public:
    // `serial` numbers the tournament among all the server's tournaments.
    PrizePool(AccountStore& store, std::int64_t serial);

    bool takeEntry(std::uint32_t userId, bool bot, std::int64_t buyIn, std::int64_t fee);
    bool refundEntry(std::uint32_t userId, bool bot, std::int64_t buyIn, std::int64_t fee);
    bool payPrize(std::uint32_t userId, bool bot, std::int64_t prize);

    LedgerAccount account() const;
    // What the pool holds now.
    std::int64_t balance() const;

    // Pool accounts sit beside the tables' pots, above every room id.
    static constexpr std::int64_t kFirstPoolId = std::int64_t{1} << 40;

private:
    LedgerAccount payerOf(std::uint32_t userId, bool bot) const;

    AccountStore& store_;
    std::int64_t serial_;
};

}  // namespace pelora::server
