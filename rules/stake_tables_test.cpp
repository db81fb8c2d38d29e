/*
 * Holds a second, written-out copy of the stake and enter tables and compares the lookups with it,
 * once per game kind. The parameterized test covers valid levels in both directions, from level to
 * money and from stake back to level, together with stakes that match nothing. The plain tests
 * cover kinds and levels outside the tables and the tournament buy-in. A change to an amount in
 * the rules therefore has to be made here as well.
 */
#include "rules/stake_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace {

// The expected values of one kind. Enter money is listed twice, for edition 0 and for the rest,
// even where both are equal, so that the test body treats all kinds alike. The function pointer
// names the kind's own index lookup.
struct KindTable {
    int kind;
    std::array<int64_t, 4> stake;
    std::array<int64_t, 4> enterEdition0;
    std::array<int64_t, 4> enterOtherEditions;
    int (*betIndex)(long long);
};

class StakeTables : public ::testing::TestWithParam<KindTable> {};

TEST_P(StakeTables, LevelsOfTheKind) {
    const KindTable& t = GetParam();
    for (int level = 0; level < 4; ++level) {
        // Edition 0 selects its own expected enter money; 1, 4 and -1 stand for the other editions
        // and must all give the same amounts.
        for (int edition : {0, 1, 4, -1}) {
            // Adds the level and edition to the message of any check that fails inside this block.
            SCOPED_TRACE(::testing::Message() << "level " << level << " edition " << edition);
            EXPECT_EQ(getRoomStakeMoney(t.kind, level, edition), t.stake[level]);
            EXPECT_EQ(getRoomEnterMoney(t.kind, level, edition),
                      edition == 0 ? t.enterEdition0[level] : t.enterOtherEditions[level]);
            EXPECT_EQ(getRoomLimitMoney(t.kind, level, edition), 0);
            // The round trip: the stake of a level must lead back to that level, here through the
            // dispatch by kind.
            EXPECT_EQ(getStakeMoneyIndex(t.kind, t.stake[level], edition), level);
        }
        // The direct lookup takes no edition, so one check per level is enough.
        EXPECT_EQ(t.betIndex(t.stake[level]), level);
    }
    // Only an exact stake names a level; anything else falls back to level 0.
    const long long misses[] = {0,           1,         t.stake[1] + 1, t.stake[3] * 2,
                                -t.stake[2], LLONG_MIN, LLONG_MAX};
    // The list holds a near miss, a negated stake, twice the top stake and the ends of the range.
    // For Hold'em that includes 200,001, which must not be taken for level 1.
    for (long long amount : misses) {
        EXPECT_EQ(t.betIndex(amount), 0) << amount;
        EXPECT_EQ(getStakeMoneyIndex(t.kind, amount, 4), 0) << amount;
    }
}

// Hold'em enter money is the only entry that depends on the edition (level 1 of edition 0).
INSTANTIATE_TEST_SUITE_P(Kinds, StakeTables,
                         ::testing::Values(KindTable{6,
                                                     {50'000, 200'000, 500'000, 1'000'000},
                                                     {20'000, 10'000'000, 50'000'000, 100'000'000},
                                                     {20'000, 20'000'000, 50'000'000, 100'000'000},
                                                     getBetMoneyIndex_Holdem},
                                           KindTable{7,
                                                     {100'000, 500'000, 1'000'000, 2'000'000},
                                                     {100'000, 10'000'000, 20'000'000, 40'000'000},
                                                     {100'000, 10'000'000, 20'000'000, 40'000'000},
                                                     getBetMoneyIndex_Bigtwo},
                                           KindTable{8,
                                                     {50'000, 200'000, 500'000, 1'000'000},
                                                     {20'000, 20'000'000, 50'000'000, 100'000'000},
                                                     {20'000, 20'000'000, 50'000'000, 100'000'000},
                                                     getBetMoneyIndex_Baccarat},
                                           KindTable{9,
                                                     {50'000, 200'000, 500'000, 1'000'000},
                                                     {20'000, 20'000'000, 50'000'000, 100'000'000},
                                                     {20'000, 20'000'000, 50'000'000, 100'000'000},
                                                     getBetMoneyIndex_Blackjack}));

// Kinds and levels arrive from the network: outside the tables every lookup gives 0.
TEST(StakeTables, OutOfRangeKindsAndLevelsGiveZero) {
    // Kinds 5 and 10 lie just outside the range. The other arguments are valid, and 200,000 is the
    // level 1 stake of three kinds, so a 0 here can come only from the refused kind.
    for (int kind : {INT_MIN, -1, 0, 5, 10, 255, INT_MAX}) {
        EXPECT_EQ(getRoomStakeMoney(kind, 1, 4), 0) << kind;
        EXPECT_EQ(getRoomEnterMoney(kind, 1, 0), 0) << kind;
        EXPECT_EQ(getRoomLimitMoney(kind, 1, 4), 0) << kind;
        EXPECT_EQ(getStakeMoneyIndex(kind, 200'000, 4), 0) << kind;
    }
    // The reverse of the loop above: all four kinds are valid, and only the level is out of range,
    // with 4 the first one past the end.
    for (int level : {INT_MIN, -1, 4, 5, 255, INT_MAX}) {
        for (int kind = 6; kind <= 9; ++kind) {
            EXPECT_EQ(getRoomStakeMoney(kind, level, 4), 0) << kind << " " << level;
            EXPECT_EQ(getRoomEnterMoney(kind, level, 0), 0) << kind << " " << level;
            EXPECT_EQ(getRoomLimitMoney(kind, level, 4), 0) << kind << " " << level;
        }
        // The buy-in takes no kind, so it is checked once per level.
        EXPECT_EQ(getBuyIn(level), 0) << level;
    }
}

// The expected amounts are written out instead of computed from the stake lookup: level 0 is 50 *
// 50,000 = 2,500,000. A changed Hold'em stake therefore fails here as well.
TEST(StakeTables, BuyInIsFiftyHoldemStakes) {
    const std::array<int64_t, 4> expected = {2'500'000, 10'000'000, 25'000'000, 50'000'000};
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(getBuyIn(level), expected[level]);
    }
}

}  // namespace
