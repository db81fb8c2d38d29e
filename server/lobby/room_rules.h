#pragma once
// The server's rules for making and entering tables: table sizes per game kind, which balance a
// channel plays with, and whether a balance may sit at a stake. Pure functions.

#include <cstdint>

#include "server/store/ledger.h"

namespace pelora::server {

// The seats of a full-size table of the kind (Hold'em 9, Big Two 4, Baccarat 7, Blackjack 5);
// 0 for a kind the lobby does not know.
int seatsOfGameKind(std::int32_t gameKind);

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

// At least the enter money, and at most the limit when there is one (limit 0: none).
bool balanceFitsStake(std::int64_t balance, std::int64_t enterMoney, std::int64_t limitMoney);

}  // namespace pelora::server
