/*
 * Checks how card codes turn into rank, suit and picture, both for real cards and for ints that
 * are no card. A table of cases runs through one parameterized test, and a separate loop shows
 * that cards and back never share a picture.
 */
#include "rules/card.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

struct CardCase {
    int code;
    int rank;
    int suit;
    const char* picture;
};

class CardCode : public ::testing::TestWithParam<CardCase> {};

// Code 7 traced: 7 / 4 is rank 1, 7 % 4 is suit 3, and picture index (7 + 4) % 52 = 11 becomes
// s_12. The picture is compared as text, because getCardPictureName returns a std::string.
TEST_P(CardCode, GivesRankSuitAndPicture) {
    const CardCase& c = GetParam();
    EXPECT_EQ(getCardRank(c.code), c.rank);
    EXPECT_EQ(getCardSuit(c.code), c.suit);
    EXPECT_EQ(getCardPictureName(c.code), c.picture);
}

// Aces come first among the pictures, the back is s_53; codes from the network that are not
// cards show the back and have no rank or suit.
INSTANTIATE_TEST_SUITE_P(Codes, CardCode,
                         ::testing::Values(CardCase{0, 0, 0, "Room/Cards/s_05.png"},
                                           CardCase{7, 1, 3, "Room/Cards/s_12.png"},
                                           CardCase{44, 11, 0, "Room/Cards/s_49.png"},
                                           CardCase{47, 11, 3, "Room/Cards/s_52.png"},
                                           CardCase{48, 12, 0, "Room/Cards/s_01.png"},
                                           CardCase{51, 12, 3, "Room/Cards/s_04.png"},
                                           CardCase{52, -1, -1, "Room/Cards/s_53.png"},
                                           CardCase{53, -1, -1, "Room/Cards/s_53.png"},
                                           CardCase{255, -1, -1, "Room/Cards/s_53.png"},
                                           CardCase{-1, -1, -1, "Room/Cards/s_53.png"},
                                           CardCase{INT_MIN, -1, -1, "Room/Cards/s_53.png"},
                                           CardCase{INT_MAX, -1, -1, "Room/Cards/s_53.png"}));

TEST(CardCode, EveryPictureIndexIsUsedOnce) {
    bool used[53] = {};
    // The loop includes 52, the card back, so 53 codes must fill 53 slots.
    for (int code = 0; code <= 52; ++code) {
        const int index = getCardPictureIndex(code);
        // These assertions end the test before a bad index can reach the array.
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 52);
        EXPECT_FALSE(used[index]) << code;
        used[index] = true;
    }
}

}  // namespace
