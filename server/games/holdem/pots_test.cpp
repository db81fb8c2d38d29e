// Settling a hand's chips: side pots per all-in level, uncalled bets handed back, folded chips
// staying in the pot, splits with the odd chip going from the button's left.

#include "server/games/holdem/pots.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>
#include <vector>

namespace pelora::server::holdem {
namespace {

// One hand and its expected settlement; the vectors run parallel, with the seat as index.
struct PotCase {
    const char* what;
    std::vector<int64_t> contributed;
    std::vector<bool> contending;
    // Small plain numbers are enough, because settlePots only compares strengths with each other.
    std::vector<HandStrength> strength;
    int button;
    std::vector<int64_t> won;
    std::vector<int64_t> refund;
    // Refunded levels do not count: the first case has four distinct contributions but three pots,
    // as the top 200 goes back to seat 3.
    std::size_t potCount;
};

TEST(HoldemPots, EachLevelGoesToTheBestHandThatReachedIt) {
    // The two-odd-chips case shows the order of payment: the level of 2 makes a pot of 8, so three
    // winners get 2 each and seats 2 and 0, first from button 1, one more. The upper pot of 27
    // splits evenly into 9 each, giving 12, 11 and 12.
    const PotCase cases[] = {
        {"three all-in levels, shortest stack best: every pot to a different seat",
         {100, 200, 300, 500},
         {true, true, true, true},
         {40, 30, 20, 10},
         0,
         {400, 300, 200, 0},
         {0, 0, 0, 200},
         3},
        {"the biggest stack best takes every pot it reached",
         {100, 200, 300, 300},
         {true, true, true, true},
         {10, 20, 30, 40},
         0,
         {0, 0, 0, 900},
         {0, 0, 0, 0},
         3},
        {"a folded seat's chips go to the winner, the unanswered raise back to the raiser",
         {50, 500, 200},
         {false, true, true},
         {0, 10, 20},
         0,
         {0, 0, 450},
         {0, 300, 0},
         2},
        {"two tie on an odd pot: the odd chip to the first winner left of the button",
         {40001, 40001, 40001},
         {true, true, true},
         {20, 20, 10},
         2,
         {60002, 60001, 0},
         {0, 0, 0},
         1},
        {"the button's left wraps round the table",
         {7, 7, 7, 0},
         {true, true, false, false},
         {5, 5, 1, 0},
         1,
         {11, 10, 0, 0},
         {0, 0, 0, 0},
         1},
        {"three-way tie with two odd chips: to the two nearest the button's left",
         {11, 11, 11, 2},
         {true, true, true, false},
         {9, 9, 9, 0},
         1,
         {12, 11, 12, 0},
         {0, 0, 0, 0},
         2},
        {"everyone folded to one player: his bet comes back, he wins the blinds",
         {25, 50, 0},
         {false, true, false},
         {0, 0, 0},
         2,
         {0, 50, 0},
         {0, 25, 0},
         1},
    };
    for (const PotCase& c : cases) {
        // std::vector<bool> packs its values and cannot back a span of bool, so the flags are
        // copied into a real array. Its size limits a case to nine seats, and the span below
        // covers only the seats in use.
        std::array<bool, 9> flags{};
        std::copy(c.contending.begin(), c.contending.end(), flags.begin());
        const Settlement s =
            settlePots(c.contributed, std::span<const bool>(flags.data(), c.contending.size()),
                       c.strength, c.button);
        // EXPECT lets the remaining checks and cases run after a failure, so the case's text has
        // to say which one failed.
        EXPECT_EQ(s.won, c.won) << c.what;
        EXPECT_EQ(s.refund, c.refund) << c.what;
        EXPECT_EQ(s.pots.size(), c.potCount) << c.what;
        // Nothing is created or lost.
        const int64_t in = std::accumulate(c.contributed.begin(), c.contributed.end(), int64_t{0});
        // The int64_t start value makes the sum run in 64 bits.
        const int64_t out = std::accumulate(s.won.begin(), s.won.end(), int64_t{0}) +
                            std::accumulate(s.refund.begin(), s.refund.end(), int64_t{0});
        EXPECT_EQ(in, out) << c.what;
    }
}

}  // namespace
}  // namespace pelora::server::holdem
