/*
 * Serves the stake, enter and limit money of a room from constant tables, and finds the level that
 * belongs to a stake. The money lookups first choose a table by kind, with null standing for an
 * unknown kind, and then read it through one function that also checks the level. The reverse
 * lookups scan the same stake tables, so both directions agree as long as the stakes within a
 * table differ.
 */
#include "rules/stake_tables.h"

#include <array>

namespace {

using LevelTable = std::array<int64_t, kStakeLevelCount>;

// Kinds 6 to 9 map to the indexes 0 to 3 by subtracting kFirstKind.
constexpr int kFirstKind = 6;
constexpr int kKindCount = 4;

constexpr LevelTable kHoldemStake = {50'000, 200'000, 500'000, 1'000'000};
constexpr LevelTable kBigTwoStake = {100'000, 500'000, 1'000'000, 2'000'000};
constexpr LevelTable kBaccaratStake = {50'000, 200'000, 500'000, 1'000'000};
constexpr LevelTable kBlackjackStake = {50'000, 200'000, 500'000, 1'000'000};

// Differs from kHoldemEnter only at level 1: 10,000,000 instead of 20,000,000.
constexpr LevelTable kHoldemEnterEdition0 = {20'000, 10'000'000, 50'000'000, 100'000'000};
constexpr LevelTable kHoldemEnter = {20'000, 20'000'000, 50'000'000, 100'000'000};
constexpr LevelTable kBigTwoEnter = {100'000, 10'000'000, 20'000'000, 40'000'000};
constexpr LevelTable kBaccaratEnter = {20'000, 20'000'000, 50'000'000, 100'000'000};
constexpr LevelTable kBlackjackEnter = {20'000, 20'000'000, 50'000'000, 100'000'000};

constexpr LevelTable kNoLimit = {0, 0, 0, 0};

// Must stay in kind order: kind 7 reads index 1, the Big Two table.
constexpr std::array<const LevelTable*, kKindCount> kStakeByKind = {
    &kHoldemStake, &kBigTwoStake, &kBaccaratStake, &kBlackjackStake};

bool isKnownKind(int kind) {
    return kind >= kFirstKind && kind < kFirstKind + kKindCount;
}
bool isLevel(int level) {
    return level >= 0 && level < kStakeLevelCount;
}

// An unknown kind (null table) and a bad level both end as 0, so callers need no checks of their
// own before asking.
int64_t lookUp(const LevelTable* table, int level) {
    return table != nullptr && isLevel(level) ? (*table)[level] : 0;
}

const LevelTable* stakeTable(int kind) {
    // The kind is checked before the subtraction, so the index stays within 0 to 3.
    return isKnownKind(kind) ? kStakeByKind[kind - kFirstKind] : nullptr;
}

// Only kind 6 looks at the edition; the other kinds have one table for all editions.
const LevelTable* enterTable(int kind, int edition) {
    switch (kind) {
        case 6:
            return edition == 0 ? &kHoldemEnterEdition0 : &kHoldemEnter;
        case 7:
            return &kBigTwoEnter;
        case 8:
            return &kBaccaratEnter;
        case 9:
            return &kBlackjackEnter;
        default:
            return nullptr;
    }
}

// The same amount can mean different levels: 500,000 is level 2 in the Hold'em table but level 1
// in the Big Two table. A result of 0 means either a match at level 0 or no match, and the caller
// can't tell which.
int exactLevelOf(const LevelTable& table, long long amount) {
    for (int level = 0; level < kStakeLevelCount; ++level) {
        if (table[level] == amount) {
            return level;
        }
    }
    return 0;
}

}  // namespace

int64_t getRoomStakeMoney(int kind, int level, int /*edition*/) {
    return lookUp(stakeTable(kind), level);
}

int64_t getRoomEnterMoney(int kind, int level, int edition) {
    return lookUp(enterTable(kind, edition), level);
}

int64_t getRoomLimitMoney(int kind, int level, int /*edition*/) {
    // Each path gives 0, which balanceFitsStake reads as no upper limit.
    return lookUp(isKnownKind(kind) ? &kNoLimit : nullptr, level);
}

int getStakeMoneyIndex(int kind, long long stakeAmount, int /*edition*/) {
    switch (kind) {
        case 6:
            return getBetMoneyIndex_Holdem(stakeAmount);
        case 7:
            return getBetMoneyIndex_Bigtwo(stakeAmount);
        case 8:
            return getBetMoneyIndex_Baccarat(stakeAmount);
        case 9:
            return getBetMoneyIndex_Blackjack(stakeAmount);
        default:
            return 0;
    }
}

int getBetMoneyIndex_Holdem(long long stakeAmount) {
    return exactLevelOf(kHoldemStake, stakeAmount);
}

int getBetMoneyIndex_Bigtwo(long long stakeAmount) {
    return exactLevelOf(kBigTwoStake, stakeAmount);
}

int getBetMoneyIndex_Baccarat(long long stakeAmount) {
    return exactLevelOf(kBaccaratStake, stakeAmount);
}

int getBetMoneyIndex_Blackjack(long long stakeAmount) {
    return exactLevelOf(kBlackjackStake, stakeAmount);
}

int64_t getBuyIn(int level) {
    // An invalid level gives 50 * 0 = 0. The highest level gives 50 * 1,000,000 = 50,000,000.
    return 50 * lookUp(&kHoldemStake, level);
}
