#pragma once
// The server's rules for making tables: the table sizes a game allows and which balance a channel
// plays with. Pure functions. Whether a balance may sit at a stake is balanceFitsStake in
// rules/stake_tables.h, shared with the client.

#include <cstdint>

#include "server/store/ledger.h"

namespace pelora::server {

// The table sizes a player may ask for: the full size, and for Big Two also 2.
bool isAllowedTableSize(std::int32_t gameKind, int maxPlayers);
// The size of a table made on a request for `requested` seats. The client's quick join and its
// silver-channel make-room ask for 9 seats whatever the game: more seats than the game has
// mean its full table.
int tableSizeForRequest(std::int32_t gameKind, int requested);

// Tables are made in the two cash channels only.
bool isCashChannel(std::int32_t channel);

// Channel 0 plays with silver, every other channel with game money.
BalanceKind balanceKindOfChannel(std::int32_t channel);

}  // namespace pelora::server
