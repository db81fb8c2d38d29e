/*
 * Reads the pools' ledger balances into a table and pays the house's drip into them.
 */
#include "server/economy/jackpot_pools.h"

#include "net/messages/game_kinds.h"

namespace pelora::server {

namespace {

// Both methods walk this list, so its order is the order of the table's values.
constexpr std::int32_t kPoolKinds[] = {kGameHoldem, kGameBigTwo, kGameBaccarat, kGameBlackjack};

}  // namespace

JackpotTable JackpotPools::table() {
    JackpotTable table;
    for (const std::int32_t kind : kPoolKinds) {
        const auto value = store_.ledger().balance(LedgerAccount::jackpot(kind));
        table.values.push_back({value.value_or(0), kind});
    }
    return table;
}

bool JackpotPools::drip(std::int64_t amount) {
    bool moved = false;
    for (const std::int32_t kind : kPoolKinds) {
        const auto paid =
            store_.ledger().transfer({LedgerAccount::house(BalanceKind::Money),
                                      LedgerAccount::jackpot(kind), amount, kJackpotDripReason});
        // Each pool is paid on its own: a failed transfer does not stop the next, and one success
        // makes the result true.
        moved = moved || paid.done();
    }
    return moved;
}

}  // namespace pelora::server
