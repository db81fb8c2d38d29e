#pragma once
// Stake levels of the rooms: the stake (betting unit), the money needed to enter and the money
// limit of each level, per game kind (6 Hold'em, 7 Big Two, 8 Baccarat, 9 Blackjack) and edition.
// The server keeps the same tables; kinds, levels and amounts arrive from the network.
//
// Out-of-range arguments never index anything: a kind outside 6-9 or a level outside 0-3 gives
// 0 from the money lookups and getBuyIn, and level 0 from the index lookups.

#include <cstdint>

constexpr int kStakeLevelCount = 4;

int64_t getRoomStakeMoney(int kind, int level, int edition);
int64_t getRoomEnterMoney(int kind, int level, int edition);
// 0 means no limit.
int64_t getRoomLimitMoney(int kind, int level, int edition);

// The level whose stake equals the amount exactly; no match (or an unknown kind) gives 0.
// The edition plays no part for the kinds 6 to 9.
int getStakeMoneyIndex(int kind, long long stakeAmount, int edition);

int getBetMoneyIndex_Holdem(long long stakeAmount);
int getBetMoneyIndex_Bigtwo(long long stakeAmount);
int getBetMoneyIndex_Baccarat(long long stakeAmount);
int getBetMoneyIndex_Blackjack(long long stakeAmount);

// The money part of the enter rule, the same in the client's lobby and the server: at least the
// enter money, and at most the limit when there is one (0 or less: none). Signed comparisons.
constexpr bool balanceFitsStake(int64_t balance, int64_t enterMoney, int64_t limitMoney) {
    return balance >= enterMoney && (limitMoney <= 0 || balance <= limitMoney);
}

// Buy-in of a sit-and-go tournament: 50 Hold'em stakes of the level.
int64_t getBuyIn(int level);
