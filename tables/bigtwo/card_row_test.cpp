// The Big Two table's geometry and deal timing, as pure functions.

#include "tables/bigtwo/card_row.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The bottom area is 960 long, so thirteen cards need 960 / 12 = 80, just the largest gap, while
// five would need 240 and are clamped. In the side column two cards would be -153 apart; clamped
// to -80, they lie 40 either side of 339.5.
TEST(CardRow, SpreadsARowCentredOnItsAreaAtMostTheLargestGapApart) {
    const CardArea bottom{{172, 108}, {1132, 108}};
    const CardArea left{{52, 416}, {52, 263}};
    struct Case {
        const char* what;
        CardArea area;
        int count;
        int index;
        engine::Vec2 at;
    };
    const Case cases[] = {
        {"a full hand at the bottom uses exactly the 80-pixel step", bottom, 13, 0, {172, 108}},
        {"its last card at the far end", bottom, 13, 12, {1132, 108}},
        {"five cards close up round the centre", bottom, 5, 0, {652 - 160, 108}},
        {"a single card sits in the middle", bottom, 1, 0, {652, 108}},
        {"a side seat runs down its column", left, 13, 12, {52, 263}},
        {"and a short side row stays centred", left, 2, 1, {52, 339.5f - 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::Vec2 at = cardRowPosition(c.area, c.count, c.index, 80);
        EXPECT_NEAR(at.x, c.at.x, 1e-3);
        EXPECT_NEAR(at.y, c.at.y, 1e-3);
    }
    // Checks the step between neighbours directly, which the end positions alone would not show.
    EXPECT_NEAR(cardRowPosition(bottom, 13, 1, 80).x - cardRowPosition(bottom, 13, 0, 80).x, 80,
                1e-3);
}

TEST(CardRow, DealsFromTheBossRoundTheTableSkippingSeatsOutOfTheHand) {
    // Seats 2 (the boss), 3 and 0 play; seat 1 sits out.
    const std::vector<DealtCard> order = bigTwoDealOrder(2, {true, false, true, true});
    // Three seats with the default thirteen cards make 39. Entry 38 is the last: 38 % 3 gives seat
    // 0 and 38 / 3 gives index 12.
    ASSERT_EQ(order.size(), 39u);
    for (size_t k = 0; k < order.size(); ++k) {
        const int expected[] = {2, 3, 0};
        EXPECT_EQ(order[k].seat, expected[k % 3]) << k;
        EXPECT_EQ(order[k].index, static_cast<int>(k / 3)) << k;
    }
    EXPECT_EQ(order.back().seat, 0) << "the turns start after seat 0's thirteenth card";
    EXPECT_EQ(bigTwoDealOrder(9, {true, true, false, false}, 1).front().seat, 0)
        << "a boss outside the table deals from seat 0";
}

TEST(CardRow, ADealUnderWayHasLandedTheCardsWhoseTimeHasPassed) {
    struct Case {
        float timeValue;
        int landed;
    };
    // At -0.1 the first card lands exactly on its boundary and counts. At -0.35 the steps 0.1, 0.2
    // and 0.3 have passed but 0.4 has not. A very old deal stops at the card count, and NaN gives
    // none.
    for (const Case& c : {Case{0.0f, 0}, Case{-0.05f, 0}, Case{-0.1f, 1}, Case{-0.35f, 3},
                          Case{-100.0f, 52}, Case{std::nanf(""), 0}}) {
        EXPECT_EQ(bigTwoCardsAlreadyDealt(c.timeValue, 52), c.landed) << c.timeValue;
    }
}

}  // namespace
