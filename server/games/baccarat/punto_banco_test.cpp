// The Punto Banco rules: the points of the cards, the banker's drawing table and whole rounds
// dealt from a known shoe (naturals, the player's third card, the banker's answer to it).

#include "server/games/baccarat/punto_banco.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelora::server::baccarat {
namespace {

// A card worth `points` (0 is a ten), of the suit `suit`.
int32_t worth(int points, int suit = 0) {
    const int rank = points == 0 ? 8 : points == 1 ? 12 : points - 2;
    return rank * 4 + suit;
}

TEST(PuntoBanco, CardPoints) {
    // Deuce to nine their face, ten, jack, queen, king nothing, the ace one.
    const int expected[13] = {2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 0, 1};
    for (int rank = 0; rank < 13; ++rank) {
        for (int suit = 0; suit < 4; ++suit) {
            EXPECT_EQ(cardPoints(rank * 4 + suit), expected[rank]) << "rank " << rank;
        }
    }
    EXPECT_EQ(cardPoints(52), 0);
    EXPECT_EQ(cardPoints(-1), 0);
    const std::vector<int32_t> nineteen = {worth(9), worth(9), worth(1)};
    EXPECT_EQ(handPoints(nineteen), 9);
}

// Rows: the banker's points 0..7; columns: the player's third card 0..9. D draws, S stands.
TEST(PuntoBanco, BankerDrawingTable) {
    const char* const table[8] = {
        "DDDDDDDDDD", "DDDDDDDDDD", "DDDDDDDDDD", "DDDDDDDDSD",
        "SSDDDDDDSS", "SSSSDDDDSS", "SSSSSSDDSS", "SSSSSSSSSS",
    };
    for (int banker = 0; banker < 8; ++banker) {
        for (int third = 0; third < 10; ++third) {
            EXPECT_EQ(bankerDraws(banker, third), table[banker][third] == 'D')
                << "banker " << banker << ", player's third card " << third;
        }
    }
    // The player stood: the banker draws on 0 to 5 like the player.
    for (int banker = 0; banker < 8; ++banker) {
        EXPECT_EQ(bankerDraws(banker, std::nullopt), banker <= 5) << banker;
        EXPECT_EQ(playerDraws(banker), banker <= 5) << banker;
    }
}

TEST(PuntoBanco, Rounds) {
    struct Case {
        const char* what;
        std::vector<int> shoe;  // points, in the order dealt: P B P B, then third cards
        size_t playerCards, bankerCards;
        int playerPoints, bankerPoints;
        int32_t winner;
    };
    const Case cases[] = {
        {"player's natural nine", {4, 3, 5, 3, 9, 9}, 2, 2, 9, 6, 0},
        {"banker's natural eight", {2, 4, 3, 4, 9, 9}, 2, 2, 5, 8, 1},
        {"both natural: a tie", {4, 5, 4, 3, 9, 9}, 2, 2, 8, 8, 2},
        {"a natural stops the other hand's draw", {0, 9, 1, 0, 5, 5}, 2, 2, 1, 9, 1},
        {"player stands on six, banker draws on five", {3, 2, 3, 3, 2, 9}, 2, 3, 6, 7, 1},
        {"player stands on seven, banker stands on six", {3, 3, 4, 3, 9, 9}, 2, 2, 7, 6, 0},
        {"player draws an eight, banker stands on three", {2, 1, 3, 2, 8, 9}, 3, 2, 3, 3, 2},
        {"banker draws on two whatever the third card", {0, 1, 0, 1, 8, 9}, 3, 3, 8, 1, 0},
        {"banker four stands on the player's ace", {1, 2, 4, 2, 1, 9}, 3, 2, 6, 4, 0},
        {"banker four draws on the player's deuce", {1, 2, 4, 2, 2, 1}, 3, 3, 7, 5, 0},
        {"banker five draws on the player's four", {0, 5, 0, 0, 4, 3}, 3, 3, 4, 8, 1},
        {"banker five stands on the player's three", {0, 5, 0, 0, 3, 3}, 3, 2, 3, 5, 1},
        {"banker six draws on the player's seven", {0, 3, 2, 3, 7, 2}, 3, 3, 9, 8, 0},
        {"banker six stands on the player's five", {0, 3, 2, 3, 5, 2}, 3, 2, 7, 6, 0},
        {"banker seven stands on the player's six", {0, 3, 0, 4, 6, 2}, 3, 2, 6, 7, 1},
        {"banker three draws on the player's ten", {0, 1, 0, 2, 0, 4}, 3, 3, 0, 7, 1},
    };
    for (const Case& c : cases) {
        size_t next = 0;
        const Round round = dealRound([&] { return worth(c.shoe.at(next++)); });
        EXPECT_EQ(round.player.size(), c.playerCards) << c.what;
        EXPECT_EQ(round.banker.size(), c.bankerCards) << c.what;
        EXPECT_EQ(round.playerPoints(), c.playerPoints) << c.what;
        EXPECT_EQ(round.bankerPoints(), c.bankerPoints) << c.what;
        EXPECT_EQ(round.winner(), c.winner) << c.what;
        EXPECT_EQ(next, c.playerCards + c.bankerCards) << c.what << ": cards taken from the shoe";
    }
}

}  // namespace
}  // namespace pelora::server::baccarat
