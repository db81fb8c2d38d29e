// The amounts the betting controls offer and send, against the cases a player meets at the
// table: nobody has bet, a bet to call, a short stack, the stake rounding, and the zero
// divisors a malformed or odd table can bring (no stake, money equal to the minimum).

#include "tables/holdem/bet_amounts.h"

#include <gtest/gtest.h>

#include <limits>

#include "net/messages/holdem_messages.h"
#include "tables/holdem/chip_columns.h"
#include "tables/holdem/hand_name.h"

namespace {

// Runs the whole chain of minimum, slider, rounding and clamp, checking the minimum separately so
// a failure shows which half broke.
TEST(BetAmounts, MinimumRaiseAndTheSliderBetweenItAndTheMoney) {
    struct Case {
        const char* what;
        // Filled by position in the cases below: call level, highest bet, own bet, money, stake.
        // Reordering the fields of BetRound would silently change what they test.
        BetRound round;
        int percent;
        int64_t minimum;
        int64_t raise;  // after the slider, the stake rounding and the clamp
    };
    // Slider at 50, traced: the minimum is 2000 - 200 = 1800, half of the remaining 8200 is 4100,
    // and 5900 leaves 900 over a stake of 1000, so it rounds up to 6000.
    const Case cases[] = {
        {"nobody has bet: the stake", {0, 0, 0, 5000, 1000}, 0, 1000, 1000},
        {"a bet to call, slider at 0", {1000, 1000, 200, 5000, 100}, 0, 1800, 1800},
        {"slider at 50, rounded up (900 > 500)", {1000, 1000, 200, 10000, 1000}, 50, 1800, 6000},
        {"slider at 100: all the money, never rounded",
         {1000, 1000, 200, 10050, 1000},
         100,
         1800,
         10050},
        {"no stake: no rounding, no division", {1000, 1000, 200, 10000, 0}, 50, 1800, 5900},
        // The dealer's minimum is the call level and a full blind: a short big blind of 30
        // under a small blind of 50 leaves the highest bet below the stake.
        {"a short big blind: the highest bet and a stake", {50, 50, 0, 5000, 100}, 0, 150, 150},
        {"the small blind over a short big blind", {50, 50, 50, 5000, 100}, 0, 100, 100},
        {"a short big blind alone", {30, 30, 0, 5000, 100}, 0, 130, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t minimum = minimumRaise(c.round);
        EXPECT_EQ(minimum, c.minimum);
        const int64_t slid = raiseBySlider(minimum, c.round.money, c.percent);
        // The clamp must come last: with a minimum of 150 and a stake of 100, the remainder of 50
        // is not above half, so rounding gives 100 and only the clamp restores 150.
        EXPECT_EQ(
            clampRaise(snapRaiseToStake(slid, c.round.stake, c.percent), minimum, c.round.money),
            c.raise);
    }
}

TEST(BetAmounts, StakeRoundingAtTheHalf) {
    struct Case {
        int64_t amount, stake;
        int percent;
        int64_t snapped;
    };
    // A remainder of exactly half goes down, so 5500 becomes 5000 while 5501 becomes 6000. With
    // the odd stake 1001, half truncates to 500 and the remainder 495 goes down to 5005. The last
    // two cases leave the amount alone, for a full slider and for a negative stake.
    for (const Case& c :
         {Case{5900, 1000, 50, 6000}, Case{5500, 1000, 50, 5000}, Case{5501, 1000, 50, 6000},
          Case{5500, 1001, 50, 5005}, Case{5900, 1000, 100, 5900}, Case{5900, -5, 50, 5900}}) {
        SCOPED_TRACE(c.amount);
        SCOPED_TRACE(c.stake);
        EXPECT_EQ(snapRaiseToStake(c.amount, c.stake, c.percent), c.snapped);
    }
}

TEST(BetAmounts, SliderPercentForARaiseStaysInRangeWithoutAGap) {
    EXPECT_EQ(percentForRaise(1800, 1800, 10000), 0);
    // (5900 - 1800) / (10000 - 1800) is 4100 / 8200, exactly half.
    EXPECT_EQ(percentForRaise(5900, 1800, 10000), 50);
    EXPECT_EQ(percentForRaise(10000, 1800, 10000), 100);
    EXPECT_EQ(percentForRaise(1500, 1500, 1500), 100) << "money equal to the minimum";
    // Without the early return the share would be 7200 / -800, which the clamp would turn into 0
    // instead of 100.
    EXPECT_EQ(percentForRaise(9000, 1800, 1000), 100) << "money below the minimum";
}

TEST(BetAmounts, TheRequestNeverAsksForMoreThanTheSeatHas) {
    // Leaves 1000 - 200 = 800 to call, well inside the money, so the cases that reuse it reach the
    // cap only through an oversized raise.
    const BetRound round{1000, 1000, 200, 5000, 100};
    struct Case {
        const char* what;
        int action;
        int64_t raise;
        BetRound round;
        int64_t amount;
    };
    // Check and fold are given a raise amount of 1800 on purpose, to show that it is ignored. The
    // last case has 100 - 400 = -300 left to call, which is lifted to 0.
    const Case cases[] = {
        {"call: what is left to call", kHoldemCall, 0, round, 800},
        {"raise: the raise amount", kHoldemRaise, 1800, round, 1800},
        {"raise above the money: capped", kHoldemRaise, 9000, round, 5000},
        {"call with less than the call: all in", kHoldemCall, 0, {1000, 1000, 0, 300, 100}, 300},
        {"check and fold carry nothing", kHoldemCheck, 1800, round, 0},
        {"fold", kHoldemFold, 1800, round, 0},
        {"a call level below my bet sends no negative amount",
         kHoldemCall,
         0,
         {100, 100, 400, 5000, 100},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(betRequestAmount(c.action, c.raise, c.round), c.amount);
    }
}

// Amounts from a malformed message at the ends of int64: held there, never wrapped round.
TEST(BetAmounts, AmountsAtTheEndsOfTheRangeSaturate) {
    constexpr int64_t kMost = std::numeric_limits<int64_t>::max();
    constexpr int64_t kLeast = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(minimumRaise({kMost, kMost, 0, 5000, 100}), kMost);
    // Doubling the highest bet saturates first, then subtracting the lowest value saturates again
    // at the same end.
    EXPECT_EQ(minimumRaise({0, kMost, kLeast, 5000, 100}), kMost);
    EXPECT_EQ(amountToCall({kMost, 0, -5, 5000, 100}), kMost);
    // At 100 percent the money is returned before any subtraction, so the span is never computed.
    EXPECT_EQ(raiseBySlider(kLeast, kMost, 100), kMost);
    // Multiplying the span by 50 first would overflow. Split into hundreds, the remainder 7 still
    // adds 7 * 50 / 100 = 3, which makes the result exactly half.
    EXPECT_EQ(raiseBySlider(0, kMost, 50), kMost / 2);
    // The remainder is the whole amount, so it rounds down to 0 and then up by one stake, landing
    // on the maximum without passing it.
    EXPECT_EQ(snapRaiseToStake(kMost - 1, kMost, 50), kMost);
    // The amount left to call saturates at the maximum before the cap brings it to the 700 the
    // seat has.
    EXPECT_EQ(betRequestAmount(kHoldemCall, 0, {kMost, kMost, kLeast, 700, 100}), 700);
    // Both differences exceed int64 but fit a double, and their ratio is 1.
    EXPECT_EQ(percentForRaise(kMost, kLeast, kMost), 100);
    EXPECT_EQ(percentForRaise(kMost, 0, 10), 100) << "a raise far above the money";
    EXPECT_EQ(percentForRaise(kLeast, 0, 10), 0);
}

TEST(BetAmounts, StrongestActionOnlyClimbs) {
    struct Case {
        int current, incoming, result;
    };
    // All-in followed by a raise moves to 2, while a raise followed by all-in stays at 2. Calls,
    // blinds and folds have rank 0 and so cannot replace even the starting 0.
    for (const Case& c :
         {Case{0, 1, 1}, Case{0, 2, 2}, Case{0, 6, 6}, Case{1, 6, 6}, Case{1, 2, 2}, Case{6, 2, 2},
          Case{6, 1, 6}, Case{2, 6, 2}, Case{2, 1, 2}, Case{0, kHoldemCall, 0},
          Case{0, kHoldemBigBlind, 0}, Case{1, kHoldemFold, 1}}) {
        SCOPED_TRACE(c.current);
        SCOPED_TRACE(c.incoming);
        EXPECT_EQ(strongerAction(c.current, c.incoming), c.result);
    }
}

TEST(BetAmounts, ReserveBoxesAnswerWithTheActionTheRoundAllows) {
    struct Case {
        int box;
        bool somethingToCall;
        int action;
    };
    // The fold and all-in boxes ignore somethingToCall, so one value is enough for each; the
    // others are tried both ways. kReserveBoxCount stands for no box selected.
    for (const Case& c :
         {Case{kReserveFold, false, kHoldemFold}, Case{kReserveCheckFold, false, kHoldemCheck},
          Case{kReserveCheckFold, true, kHoldemFold}, Case{kReserveCheck, false, kHoldemCheck},
          Case{kReserveCheck, true, -1}, Case{kReserveCall, true, kHoldemCall},
          Case{kReserveCall, false, kHoldemCheck}, Case{kReserveCallAny, false, kHoldemCheck},
          Case{kReserveCallAny, true, kHoldemCall}, Case{kReserveAllIn, false, kHoldemRaise},
          Case{kReserveBoxCount, false, -1}}) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(reserveAction(c.box, c.somethingToCall), c.action);
    }
}

TEST(ChipColumns, ATenthOfTheAmountInDigitsLowestFirst) {
    using Columns = std::array<int, kChipColumnCount>;
    struct Case {
        int64_t amount;
        Columns chips;
    };
    // 12340 becomes 1234, whose digits from the lowest are 4, 3, 2, 1. Amounts whose tenth is 0 or
    // negative still show one chip in the first column, and 9876543210 keeps only the lowest five
    // digits of its tenth.
    for (const Case& c : {Case{5, {1, 0, 0, 0, 0}}, Case{0, {1, 0, 0, 0, 0}},
                          Case{-500, {1, 0, 0, 0, 0}}, Case{12340, {4, 3, 2, 1, 0}},
                          Case{1000, {0, 0, 1, 0, 0}}, Case{9876543210, {1, 2, 3, 4, 5}}}) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(chipColumns(c.amount), c.chips);
    }
}

TEST(HandName, RanksThenTheName) {
    struct Case {
        int category;
        std::vector<int> ranks;
        const char* text;
    };
    // Ranks count from 0 for a 2 up to 12 for an ace, so rank 3 reads as 5. The flush categories
    // list their cards in brackets with a space before the closing one, and the straight has none.
    // Category 15 has no name, leaving the rank and its trailing space.
    const Case cases[] = {
        {1, {12}, "Ace One Pair"},
        {8, {12, 10, 7, 5, 3}, "[Ace, Q, 9, 7, 5 ] Flush"},
        {2, {11, 0}, "K, 2 Two Pair"},
        {9, {9, 8}, "J, 10 Full House"},
        {5, {8, 7, 6, 5, 4}, "10, 9, 8, 7, 6 Straight"},
        {12, {11, 10, 9, 8, 7}, "[K, Q, J, 10, 9 ] Straight Flush"},
        {14, {12, 11, 10, 9, 8}, "[Ace, K, Q, J, 10 ] Royal Straight Flush"},
        {15, {3}, "5 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetJokboText(c.category, c.ranks), c.text);
    }
}

}  // namespace
