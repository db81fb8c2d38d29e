/*
 * Turns one tournament's entries, refunds and prizes into ledger transfers on its pool account.
 * The object keeps no balance of its own: the account is worked out from the serial, so a copy of
 * the object works on the same pool. Each operation logs a refused transfer and returns false, and
 * leaves it to the caller to act on that.
 */
#include "server/tournament/prize_pool.h"

#include <vector>

#include "engine/base/log.h"

namespace pelora::server {

PrizePool::PrizePool(AccountStore& store, std::int64_t serial) : store_(store), serial_(serial) {}

LedgerAccount PrizePool::account() const {
    // Serial 1 gives id 2^40 + 1 = 1099511627777, beyond the reach of a 32-bit room id.
    return LedgerAccount::tablePot(kFirstPoolId + serial_, BalanceKind::Money);
}

std::int64_t PrizePool::balance() const {
    return store_.ledger().balance(account()).value_or(0);
}

LedgerAccount PrizePool::payerOf(std::uint32_t userId, bool bot) const {
    return bot ? LedgerAccount::house(BalanceKind::Money)
               : LedgerAccount::player(userId, BalanceKind::Money);
}

bool PrizePool::takeEntry(std::uint32_t userId, bool bot, std::int64_t buyIn, std::int64_t fee) {
    std::vector<Transfer> moves;
    if (buyIn > 0) {
        moves.push_back({payerOf(userId, bot), account(), buyIn, "tournament buy-in"});
    }
    // A bot's fee is dropped whatever the caller passes; refundEntry makes the same test, so a
    // refund mirrors what the entry took.
    if (fee > 0 && !bot) {
        moves.push_back({payerOf(userId, bot), LedgerAccount::house(BalanceKind::Money), fee,
                         "tournament fee"});
    }
    const TransferResult result = store_.ledger().transferAll(moves);
    if (!result.done()) {
        engine::log("tournament %lld: the entry of user %u was refused (%s)",
                    static_cast<long long>(serial_), userId, transferStatusName(result.status));
    }
    return result.done();
}

bool PrizePool::refundEntry(std::uint32_t userId, bool bot, std::int64_t buyIn, std::int64_t fee) {
    std::vector<Transfer> moves;
    if (buyIn > 0) {
        moves.push_back({account(), payerOf(userId, bot), buyIn, "tournament refund"});
    }
    if (fee > 0 && !bot) {
        moves.push_back({LedgerAccount::house(BalanceKind::Money), payerOf(userId, bot), fee,
                         "tournament fee refund"});
    }
    const TransferResult result = store_.ledger().transferAll(moves);
    if (!result.done()) {
        engine::log("tournament %lld: the refund of user %u was refused (%s)",
                    static_cast<long long>(serial_), userId, transferStatusName(result.status));
    }
    return result.done();
}

bool PrizePool::payPrize(std::uint32_t userId, bool bot, std::int64_t prize) {
    // Places outside the paid ones come here with 0, which counts as success and makes no
    // transfer.
    if (prize <= 0) {
        return true;
    }
    const TransferResult result =
        store_.ledger().transfer({account(), payerOf(userId, bot), prize, "tournament prize"});
    if (!result.done()) {
        engine::log("tournament %lld: the prize of user %u was refused (%s)",
                    static_cast<long long>(serial_), userId, transferStatusName(result.status));
    }
    return result.done();
}

}  // namespace pelora::server
