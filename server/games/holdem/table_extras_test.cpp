// The table's extras at the dealer: the jackpot fed by a big pot and won by four of a kind, the
// award event every so many hands, the reel game paid to the winner; each time the table's
// account holds exactly what the engine says is at the table. And the rules' own edges.

#include "server/games/holdem/table_extras.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "server/testing/holdem_table.h"

namespace pelora::server::holdem {
namespace {

using games::ChipAccount;
using testing::card;
using testing::HoldemTable;

// Each table test builds its settings with withExtras, plays a HoldemTable to a result and then
// reads back the last message of a kind and the transfers in t.money(). The transfers name both
// accounts, so a prize from the house or the jackpot can be told from the play for the pot. After
// a payment the tests compare the table's account with the chips at the table, which shows up a
// stack changed without a matching transfer, or the reverse. The two rules tests at the end call
// the plain functions with no table.
constexpr int64_t kStack = 1'000'000;

// Adds up the table's whole transfer history in one direction; transfers going back are not
// subtracted. A test that wants the amount of a single hand has to take the sum before and after
// it.
int64_t movedBetween(const HoldemTable& t, ChipAccount from, ChipAccount to) {
    int64_t moved = 0;
    for (const games::Transfer& transfer : t.money()) {
        if (transfer.from == from && transfer.to == to) {
            moved += transfer.amount;
        }
    }
    return moved;
}

// Stake index 0 has a big blind of 50,000, which the amounts expected below are built on.
HoldemSettings withExtras(TableExtras extras, int stakeIndex = 0) {
    HoldemSettings settings{.stakeIndex = stakeIndex};
    settings.extras = extras;
    return settings;
}

// Heads-up, both all in before the flop: seat 1 (big blind) holds the pocket cards given, seat 0
// kings, and the board is dealt as given.
void allInHeadsUp(HoldemTable& t, std::array<uint8_t, 2> seat1, std::array<uint8_t, 5> board) {
    t.sit(0, kStack);
    t.sit(1, kStack);
    // The cards are dealt one at a time starting with seat 1, so the two hands alternate in the
    // stack before the five board cards follow.
    t.deck().stack({seat1[0], card(11, 0), seat1[1], card(11, 1), board[0], board[1], board[2],
                    board[3], board[4]});
    t.runToTurn();
    // Seat 0 acts first before the flop. A failed ASSERT leaves only this helper and not the test
    // that called it.
    ASSERT_FALSE(t.act(0, kHoldemAllIn).wasRefused());
    ASSERT_FALSE(t.act(1, kHoldemAllIn).wasRefused());
    t.runToResult();
}

TEST(HoldemTableExtras, FourOfAKindWinsTheJackpotAndTheBigPotFeedsIt) {
    HoldemTable t(withExtras({.jackpot = {.enabled = true}}));
    allInHeadsUp(t, {card(12, 0), card(12, 1)},
                 {card(12, 2), card(12, 3), card(0, 0), card(3, 1), card(5, 2)});
    const auto result = t.last<HoldemResult>(-1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->winners.size(), 1u);
    // A pot of 40 big blinds: 1 % of the winnings goes into the pool.
    EXPECT_EQ(result->winners[0].record.amount, 2 * kStack - 20'000);
    // The share is taken from the whole pot, the winner's own stake included: 2,000,000 / 100 =
    // 20,000, which leaves him 1,980,000.
    EXPECT_EQ(movedBetween(t, ChipAccount::table(), ChipAccount::jackpot()), 20'000);
    EXPECT_EQ(t.tableAccount(), t.chipsAtTable());

    // The engine only reports who has won and which share of the pool; no jackpot money has moved
    // to the table yet.
    const auto claim = t.game().takeJackpotClaim();
    ASSERT_TRUE(claim);
    EXPECT_EQ(claim->seat, 1);
    EXPECT_EQ(claim->userId, HoldemTable::userIdOf(1));
    EXPECT_EQ(claim->sharePerMille, 100);
    EXPECT_FALSE(t.game().takeJackpotClaim()) << "a claim is taken once";

    // The amount comes back as an event of its own. The engine adds it to the stack as told, so
    // the seat ends with 1,980,000 + 123,456 = 2,103,456.
    ASSERT_FALSE(t.feed(JackpotPaid{1, HoldemTable::userIdOf(1), 123'456}).wasRefused());
    const auto win = t.last<RoomJackpotWin>(-1);
    ASSERT_TRUE(win);
    EXPECT_EQ(win->userId, HoldemTable::userIdOf(1));
    EXPECT_EQ(win->prize, 123'456);
    EXPECT_EQ(win->money, 2 * kStack - 20'000 + 123'456);
    EXPECT_EQ(t.game().seat(1).stack, win->money);
    EXPECT_EQ(movedBetween(t, ChipAccount::jackpot(), ChipAccount::table()), 123'456);
    EXPECT_EQ(t.tableAccount(), t.chipsAtTable());
    // A prize for someone else's seat moves nothing.
    EXPECT_TRUE(t.feed(JackpotPaid{0, HoldemTable::userIdOf(1), 5}).wasRefused());
    EXPECT_EQ(t.tableAccount(), t.chipsAtTable());
}

TEST(HoldemTableExtras, FourOfAKindOnTheBoardAloneWinsNoJackpot) {
    HoldemTable t(withExtras({.jackpot = {.enabled = true}}));
    // The four cards of rank 9 all lie on the board. Seat 0 wins with a king beside them, but his
    // pocket cards add nothing to the four of a kind.
    allInHeadsUp(t, {card(2, 0), card(4, 1)},
                 {card(9, 0), card(9, 1), card(9, 2), card(9, 3), card(0, 0)});
    EXPECT_FALSE(t.game().takeJackpotClaim());
    EXPECT_EQ(t.tableAccount(), t.chipsAtTable());
}

TEST(HoldemTableExtras, EveryThirdHandPaysTheAwardToItsWinner) {
    HoldemTable t(withExtras({.award = {.everyHands = 3, .prizeBigBlinds = 10}}));
    t.sit(0, kStack);
    t.sit(1, kStack);
    std::vector<int32_t> counts;
    for (int hand = 0; hand < 4; ++hand) {
        t.runToTurn();
        const auto start = t.last<RoomStartRound>(-1);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->eventTarget, 3);
        // Ten big blinds of 50,000.
        EXPECT_EQ(start->eventPrize, 500'000);
        counts.push_back(start->eventCount);
        const int folder = t.game().turnSeat();
        const int winner = 1 - folder;
        // The history keeps the awards of earlier hands, so the total before the fold is taken off
        // afterwards.
        const int64_t houseBefore = movedBetween(t, ChipAccount::house(), ChipAccount::table());
        ASSERT_FALSE(t.act(folder, kHoldemFold).wasRefused());
        const auto result = t.last<HoldemResult>(-1);
        ASSERT_TRUE(result);
        ASSERT_EQ(result->winners.size(), 1u);
        EXPECT_EQ(result->winners[0].record.seat, winner);
        const int64_t paid =
            movedBetween(t, ChipAccount::house(), ChipAccount::table()) - houseBefore;
        // The hand counted as the third pays, and the fold ends it without a showdown: a winner by
        // fold gets the award too.
        EXPECT_EQ(paid, start->eventCount == 3 ? 500'000 : 0) << "hand " << hand;
        EXPECT_EQ(t.tableAccount(), t.chipsAtTable());
        t.fireTimer();  // the result pause
    }
    // The count starts again at 1 after the paying hand.
    EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3, 1}));
}

TEST(HoldemTableExtras, TheReelGameRunsOnlyWhereTheTableShowsItAndPaysItsPicture) {
    // With oneInHands = 1 chance plays no part, so a missing reel event can only come from the
    // stake index or the edition.
    const struct {
        int stakeIndex;
        int edition;
        bool runs;
    } cases[] = {{1, 4, true}, {3, 4, true}, {0, 4, false}, {1, 0, false}};
    for (const auto& c : cases) {
        HoldemSettings settings = withExtras({.reel = {.oneInHands = 1}}, c.stakeIndex);
        settings.edition = c.edition;
        HoldemTable t(settings);
        t.sit(0, 100'000'000);
        t.sit(1, 100'000'000);
        // The stacked deck's draws after the shuffle are 0: the reels all show symbol 0.
        t.deck().stack({});
        t.runToTurn();
        const auto reel = t.last<HoldemReelEvent>(-1);
        // An ASSERT, because the lines below read through the optional when the case is meant to
        // run.
        ASSERT_EQ(reel.has_value(), c.runs) << c.stakeIndex << " " << c.edition;
        ASSERT_FALSE(t.act(t.game().turnSeat(), kHoldemFold).wasRefused());
        const int64_t paid = movedBetween(t, ChipAccount::house(), ChipAccount::table());
        if (c.runs) {
            // Three times symbol 0 is level 1: the level is the symbol plus one, and 0 is left for
            // no win.
            EXPECT_EQ(reel->awardLevel, 1);
            EXPECT_EQ(paid, reelPrize(c.stakeIndex, 1));
        } else {
            EXPECT_EQ(paid, 0);
        }
        EXPECT_EQ(t.tableAccount(), t.chipsAtTable());
    }
}

TEST(HoldemTableExtrasRules, SharesFeedsAndPrizes) {
    const JackpotRules rules{.enabled = true};
    const std::array<uint8_t, 5> quads{card(5, 0), card(5, 1), card(5, 2), card(5, 3), card(0, 0)};
    const std::array<uint8_t, 5> straightFlush{card(3, 1), card(4, 1), card(5, 1), card(6, 1),
                                               card(7, 1)};
    const std::array<uint8_t, 5> royal{card(8, 2), card(9, 2), card(10, 2), card(11, 2),
                                       card(12, 2)};
    const std::array<uint8_t, 5> fullHouse{card(5, 0), card(5, 1), card(5, 2), card(3, 3),
                                           card(3, 0)};
    EXPECT_EQ(jackpotSharePerMille(evaluateStrength(quads), 0, rules), 100);
    EXPECT_EQ(jackpotSharePerMille(evaluateStrength(straightFlush), 0, rules), 300);
    EXPECT_EQ(jackpotSharePerMille(evaluateStrength(royal), 0, rules), 500);
    EXPECT_EQ(jackpotSharePerMille(evaluateStrength(fullHouse), 0, rules), 0);
    // The second strength stands for what the player must beat: a hand no stronger than it earns
    // no share.
    EXPECT_EQ(jackpotSharePerMille(evaluateStrength(quads), evaluateStrength(quads), rules), 0);
    // Default rules are switched off, so even the best hand gets nothing.
    EXPECT_EQ(jackpotSharePerMille(evaluateStrength(royal), 0, JackpotRules{}), 0);

    // 20 big blinds of 50,000 is the smallest pot that feeds; the share rounds down.
    EXPECT_EQ(jackpotFeed(999'999, 1'000'000, 50'000, rules), 9'999);
    // The pot is one chip short of 20 * 50,000 = 1,000,000.
    EXPECT_EQ(jackpotFeed(999'999, 999'999, 50'000, rules), 0);
    // One percent of 99 rounds down to 0.
    EXPECT_EQ(jackpotFeed(99, 1'000'000, 50'000, rules), 0);
    // With a big blind of 0 the smallest feeding pot would be 0 as well, so this case has to give
    // 0 by itself.
    EXPECT_EQ(jackpotFeed(1'000'000, 1'000'000, 0, rules), 0);

    // The expected prizes double with each stake and with each level: stake 2 at level 2 is 5,000
    // * 2 * 2 = 20,000, and stake 3 at level 3 is 5,000 * 4 * 4 = 80,000.
    EXPECT_EQ(reelPrize(1, 1), 5'000);
    EXPECT_EQ(reelPrize(2, 2), 20'000);
    EXPECT_EQ(reelPrize(3, 2), 40'000);
    EXPECT_EQ(reelPrize(3, 3), 80'000);
    // Stake 0, level 0 and a stake past the last one with a reel game all pay nothing.
    EXPECT_EQ(reelPrize(0, 1), 0);
    EXPECT_EQ(reelPrize(1, 0), 0);
    EXPECT_EQ(reelPrize(4, 1), 0);
}

TEST(HoldemTableExtrasRules, ThreeAlikeReelsWinTheirLevelAboutOnceInNine) {
    // The fixed seed gives the same draws on every run, so the count below cannot fail by chance
    // now and then.
    SeededRandomSource random(77);
    std::array<int, 4> levels{};
    constexpr int kDraws = 27'000;
    for (int i = 0; i < kDraws; ++i) {
        const ReelDraw draw = drawReels(random);
        const bool three = draw.symbols[0] == draw.symbols[1] && draw.symbols[1] == draw.symbols[2];
        ASSERT_EQ(draw.level, three ? draw.symbols[0] + 1 : 0);
        ++levels.at(static_cast<size_t>(draw.level));
    }
    // Three reels of three symbols make 27 outcomes, so 1,000 draws are expected at each level and
    // 3 in 27 win at all. The tolerance of 200 is over six standard deviations (about 31).
    constexpr double kEach = kDraws / 27.0;  // one way in 27 for each level
    for (int level = 1; level <= 3; ++level) {
        EXPECT_NEAR(levels[level], kEach, kEach / 5) << level;
    }
}

}  // namespace
}  // namespace pelora::server::holdem
