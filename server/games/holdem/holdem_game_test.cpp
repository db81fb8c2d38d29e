// Whole hands at the dealer, without a socket: blinds and the button, heads-up order, side pots
// of three all-in levels, a split with the odd chip, refused actions that leave the hand as it
// was, timeouts, the snapshot for a player who sits down during a hand, booked exits and
// disconnects. Every test checks that the table holds exactly the chips bought in.

#include "server/games/holdem/holdem_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "net/messages/table_messages.h"
#include "server/testing/holdem_table.h"

namespace pelora::server::holdem {
namespace {

using games::ChipAccount;
using testing::card;
using testing::HoldemTable;

constexpr int64_t kBigBlind = 50'000;  // stake level 0
constexpr int64_t kSmallBlind = 25'000;
constexpr int64_t kStack = 1'000'000;

// The table's account holds what the engine says is at the table, to the chip.
void expectChipsConserved(HoldemTable& t) {
    EXPECT_EQ(t.tableAccount(), t.chipsAtTable());
}

std::vector<HoldemBet> betsWithAction(const HoldemTable& t, int32_t action) {
    std::vector<HoldemBet> found;
    for (const HoldemBet& bet : t.received<HoldemBet>(-1)) {
        if (bet.action == action) {
            found.push_back(bet);
        }
    }
    return found;
}

const HoldemWinnerRecord* winnerAt(const HoldemResult& result, int seat) {
    for (const HoldemWinnerRecord& w : result.winners) {
        if (w.record.seat == seat) {
            return &w;
        }
    }
    return nullptr;
}

TEST(HoldemGame, BlindsAndTheButtonMoveRoundTheTable) {
    HoldemTable t;
    for (int seat : {0, 2, 5}) {
        t.sit(seat, kStack);
    }
    struct Hand {
        int button, smallBlind, bigBlind, firstToAct;
    };
    for (const Hand& h : {Hand{0, 2, 5, 0}, Hand{2, 5, 0, 2}, Hand{5, 0, 2, 5}, Hand{0, 2, 5, 0}}) {
        t.forgetSent();
        const int64_t bigBlindStack = t.game().seat(h.bigBlind).stack;
        t.runToTurn();
        ASSERT_EQ(t.game().phase(), TablePhase::Betting);
        EXPECT_EQ(t.game().button(), h.button);
        const auto start = t.last<RoomStartRound>(h.firstToAct);
        ASSERT_TRUE(start);
        EXPECT_EQ(start->bossSeat, h.button);
        EXPECT_EQ(start->seats.size(), 3u);
        const auto small = betsWithAction(t, kHoldemSmallBlind);
        const auto big = betsWithAction(t, kHoldemBigBlind);
        ASSERT_EQ(small.size(), 1u);
        ASSERT_EQ(big.size(), 1u);
        EXPECT_EQ(small[0].seat, h.smallBlind);
        EXPECT_EQ(small[0].bet, kSmallBlind);
        EXPECT_EQ(big[0].seat, h.bigBlind);
        EXPECT_EQ(big[0].bet, kBigBlind);
        EXPECT_EQ(big[0].pot, kSmallBlind + kBigBlind);
        EXPECT_EQ(big[0].callLevel, kBigBlind);
        EXPECT_EQ(t.game().turnSeat(), h.firstToAct);
        const auto turn = t.last<HoldemTurn>(h.bigBlind);
        ASSERT_TRUE(turn);
        EXPECT_EQ(turn->turnSeat, h.firstToAct);

        // Both fold to the big blind, who takes the small blind.
        EXPECT_FALSE(t.act(h.firstToAct, kHoldemFold).wasRefused());
        EXPECT_FALSE(t.act(h.smallBlind, kHoldemFold).wasRefused());
        ASSERT_EQ(t.game().phase(), TablePhase::Result);
        const auto result = t.last<HoldemResult>(-1);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->showResult);
        ASSERT_EQ(result->winners.size(), 1u);
        EXPECT_EQ(result->winners[0].record.seat, h.bigBlind);
        EXPECT_EQ(t.game().seat(h.bigBlind).stack, bigBlindStack + kSmallBlind);
        expectChipsConserved(t);
        t.fireTimer();  // the result pause ends the round
        EXPECT_TRUE(t.last<RoomEndRound>(-1));
    }
}

TEST(HoldemGame, HeadsUpTheButtonPostsTheSmallBlindAndActsFirstOnlyBeforeTheFlop) {
    HoldemTable t;
    t.sit(3, kStack);
    t.sit(7, kStack);
    // Deal order heads-up: the big blind (7) first.
    t.deck().stack({card(11, 0), card(12, 0), card(11, 2), card(12, 2),  // 7: KK, 3: AA
                    card(0, 1), card(5, 3), card(7, 2), card(9, 0), card(1, 1)});
    t.runToTurn();
    EXPECT_EQ(t.game().button(), 3);
    EXPECT_EQ(betsWithAction(t, kHoldemSmallBlind).at(0).seat, 3);
    EXPECT_EQ(betsWithAction(t, kHoldemBigBlind).at(0).seat, 7);
    EXPECT_EQ(t.game().turnSeat(), 3);
    EXPECT_FALSE(t.act(3, kHoldemCall, kSmallBlind).wasRefused());
    EXPECT_EQ(t.game().turnSeat(), 7);  // the big blind's option
    EXPECT_FALSE(t.act(7, kHoldemCheck).wasRefused());

    t.runToTurn();
    EXPECT_EQ(t.game().board().size(), 3u);
    EXPECT_EQ(t.game().turnSeat(), 7);  // after the flop the big blind opens
    EXPECT_FALSE(t.act(7, kHoldemRaise, 100'000).wasRefused());
    EXPECT_FALSE(t.act(3, kHoldemCall, 100'000).wasRefused());
    for (int street = 0; street < 2; ++street) {
        t.runToTurn();
        EXPECT_EQ(t.game().turnSeat(), 7);
        t.checkOrCall();
        t.checkOrCall();
    }
    const auto open = t.last<HoldemOpenHands>(-1);
    ASSERT_TRUE(open);
    ASSERT_EQ(open->pockets.size(), 2u);
    EXPECT_EQ(open->pockets[0].seat, 3);
    EXPECT_EQ(open->pockets[0].card1, card(12, 0));
    t.runToResult();
    const auto result = t.last<HoldemResult>(-1);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->showResult);
    ASSERT_EQ(result->winners.size(), 1u);
    EXPECT_EQ(result->winners[0].record.seat, 3);
    EXPECT_EQ(result->winners[0].record.amount, 300'000);
    EXPECT_EQ(result->winners[0].record.money, kStack + 150'000);
    ASSERT_EQ(result->losers.size(), 1u);
    EXPECT_EQ(result->losers[0].amount, 150'000);
    EXPECT_EQ(t.game().seat(7).stack, kStack - 150'000);
    expectChipsConserved(t);
}

TEST(HoldemGame, AllInsAtThreeLevelsMakeAMainPotAndTwoSidePots) {
    HoldemTable t;
    const int64_t stacks[] = {100'000, 200'000, 300'000, 500'000};
    for (int seat = 0; seat < 4; ++seat) {
        t.sit(seat, stacks[seat]);
    }
    // Button 0, blinds 1 and 2; the deal starts at the small blind. Seat 0 holds aces, 1 kings,
    // 2 queens, 3 nothing; the board pairs nobody and makes no straight or flush.
    t.deck().stack({card(11, 0), card(10, 0), card(6, 1), card(12, 0),  // first cards 1, 2, 3, 0
                    card(11, 2), card(10, 2), card(2, 3), card(12, 2),  // second cards
                    card(0, 1), card(5, 3), card(7, 2), card(9, 0), card(1, 1)});
    t.runToTurn();
    ASSERT_EQ(t.game().turnSeat(), 3);
    EXPECT_FALSE(t.act(3, kHoldemAllIn).wasRefused());
    EXPECT_FALSE(t.act(0, kHoldemAllIn).wasRefused());  // all in for less than the call
    EXPECT_FALSE(t.act(1, kHoldemAllIn).wasRefused());
    EXPECT_FALSE(t.act(2, kHoldemAllIn).wasRefused());
    EXPECT_EQ(betsWithAction(t, kHoldemAllIn).size(), 4u);
    // Nobody can bet any more: the hands are turned up before the board is dealt out.
    ASSERT_TRUE(t.last<HoldemShowdown>(-1));
    EXPECT_EQ(t.last<HoldemShowdown>(-1)->pockets.size(), 4u);
    t.runToResult();
    EXPECT_EQ(t.game().board().size(), 5u);
    const auto& sent = t.sent();
    const auto showdownAt = std::find_if(sent.begin(), sent.end(), [](const auto& m) {
        return m.packet.opcode() == OP_SC_HOLDEM_SHOWDOWN;
    });
    const auto firstBoardAt = std::find_if(sent.begin(), sent.end(), [](const auto& m) {
        return m.packet.opcode() == OP_SC_ROOM_DOWN_CARD;
    });
    EXPECT_LT(showdownAt, firstBoardAt);

    const auto result = t.last<HoldemResult>(-1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->winners.size(), 3u);
    const int64_t wonBy[] = {400'000, 300'000, 200'000};  // main pot, side pot 1, side pot 2
    for (int seat = 0; seat < 3; ++seat) {
        const HoldemWinnerRecord* w = winnerAt(*result, seat);
        ASSERT_NE(w, nullptr) << seat;
        EXPECT_EQ(w->record.amount, wonBy[seat]) << seat;
        EXPECT_EQ(t.game().seat(seat).stack, wonBy[seat]) << seat;
    }
    // The big stack's last 200,000 nobody could call: it comes back to him.
    ASSERT_EQ(result->losers.size(), 1u);
    EXPECT_EQ(result->losers[0].seat, 3);
    EXPECT_EQ(result->losers[0].amount, 300'000);
    EXPECT_EQ(t.game().seat(3).stack, 200'000);
    expectChipsConserved(t);
}

TEST(HoldemGame, ASplitPotGivesTheOddChipToTheFirstWinnerLeftOfTheButton) {
    HoldemTable t;
    t.sit(0, kStack);  // button
    t.sit(1, kStack);  // small blind
    t.sit(2, 40'001);  // big blind, all in with an odd stack
    // Seats 0 and 1 both play kings and queens with an ace; seat 2 has a four kicker.
    t.deck().stack({card(12, 0), card(1, 2), card(12, 2),  // first cards 1, 2, 0
                    card(3, 1), card(2, 3), card(4, 0),    // second cards
                    card(11, 0), card(11, 1), card(10, 2), card(10, 3), card(0, 0)});
    t.runToTurn();
    EXPECT_EQ(t.game().seat(2).stack, 0);
    EXPECT_EQ(t.game().turnSeat(), 0);
    EXPECT_FALSE(t.act(0, kHoldemCall, 40'001).wasRefused());
    EXPECT_FALSE(t.act(1, kHoldemCall, 15'001).wasRefused());
    for (int street = 0; street < 3; ++street) {
        t.runToTurn();
        t.checkOrCall();
        t.checkOrCall();
    }
    t.runToResult();
    const auto result = t.last<HoldemResult>(-1);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->winners.size(), 2u);
    ASSERT_NE(winnerAt(*result, 1), nullptr);
    ASSERT_NE(winnerAt(*result, 0), nullptr);
    EXPECT_EQ(winnerAt(*result, 1)->record.amount, 60'002);
    EXPECT_EQ(winnerAt(*result, 0)->record.amount, 60'001);
    EXPECT_EQ(t.game().seat(1).stack, kStack - 40'001 + 60'002);
    EXPECT_EQ(t.game().seat(0).stack, kStack - 40'001 + 60'001);
    expectChipsConserved(t);
}

// A table of three at the first turn: seat 0 faces the big blind of seat 2.
void firstTurnOfThree(HoldemTable& t) {
    for (int seat = 0; seat < 3; ++seat) {
        t.sit(seat, kStack);
    }
    t.runToTurn();
}

TEST(HoldemGame, RefusedActionsLeaveTheHandAsItWasAndItGoesOn) {
    struct Case {
        const char* what;
        std::function<void(HoldemTable&)> before;
        int eventSeat;
        int requestSeat;
        int32_t action;
        int64_t amount;
        int32_t gameNumberOffset;
    };
    const auto nothing = [](HoldemTable&) {};
    const Case cases[] = {
        {"out of turn", nothing, 1, 1, kHoldemCall, kSmallBlind, 0},
        {"negative amount", nothing, 0, 0, kHoldemRaise, -5, 0},
        {"above the stack", nothing, 0, 0, kHoldemRaise, kStack + 1, 0},
        {"raise below the minimum", nothing, 0, 0, kHoldemRaise, 60'000, 0},
        {"raise no more than the call", nothing, 0, 0, kHoldemRaise, kBigBlind, 0},
        {"check facing a bet", nothing, 0, 0, kHoldemCheck, 0, 0},
        {"call of the wrong amount", nothing, 0, 0, kHoldemCall, 10'000, 0},
        {"stale game number", nothing, 0, 0, kHoldemCall, kBigBlind, -1},
        {"an action only the server sends", nothing, 0, 0, kHoldemBigBlind, 0, 0},
        {"unknown action", nothing, 0, 0, 77, 0, 0},
        {"request naming another seat", nothing, 0, 1, kHoldemFold, 0, 0},
        {"empty seat", nothing, 5, 5, kHoldemFold, 0, 0},
        {"the same call twice",
         [](HoldemTable& t) { ASSERT_FALSE(t.act(0, kHoldemCall, kBigBlind).wasRefused()); }, 0, 0,
         kHoldemCall, kBigBlind, 0},
    };
    for (const Case& c : cases) {
        HoldemTable t;
        firstTurnOfThree(t);
        c.before(t);
        const int turn = t.game().turnSeat();
        const int64_t pot = t.game().potTotal();
        std::array<int64_t, 3> stacks{};
        for (int seat = 0; seat < 3; ++seat) {
            stacks[seat] = t.game().seat(seat).stack;
        }
        const auto out = t.feed(
            Act{c.eventSeat,
                {t.game().gameNumber() + c.gameNumberOffset, c.requestSeat, c.action, c.amount}});
        EXPECT_TRUE(out.wasRefused()) << c.what;
        EXPECT_FALSE(out.logLines.empty()) << c.what;
        EXPECT_TRUE(out.messages.empty()) << c.what;
        EXPECT_TRUE(out.money.empty()) << c.what;
        EXPECT_FALSE(out.nextTimer) << c.what;
        EXPECT_EQ(t.game().turnSeat(), turn) << c.what;
        EXPECT_EQ(t.game().potTotal(), pot) << c.what;
        for (int seat = 0; seat < 3; ++seat) {
            EXPECT_EQ(t.game().seat(seat).stack, stacks[seat]) << c.what;
        }
        // The seat whose turn it is still plays.
        EXPECT_FALSE(t.checkOrCall().wasRefused()) << c.what;
        EXPECT_NE(t.game().turnSeat(), turn) << c.what;
    }
}

TEST(HoldemGame, AnAllInThatIsAFullRaiseReopensTheBetting) {
    HoldemTable t;
    t.sit(0, kStack);
    t.sit(1, kStack);
    t.sit(2, 120'000);  // big blind, can raise all in by less than a full raise later
    t.runToTurn();
    ASSERT_FALSE(t.act(0, kHoldemCall, kBigBlind).wasRefused());
    ASSERT_FALSE(t.act(1, kHoldemCall, kSmallBlind).wasRefused());
    // The big blind raises all in to 120,000: 70,000 more, a full raise (at least the blind).
    ASSERT_FALSE(t.act(2, kHoldemAllIn).wasRefused());
    // So seat 0, who has acted, may raise again: to 200,000.
    ASSERT_FALSE(t.act(0, kHoldemRaise, 150'000).wasRefused());
    EXPECT_EQ(t.game().seat(0).streetBet, 200'000);
    ASSERT_FALSE(t.act(1, kHoldemCall, 150'000).wasRefused());
    EXPECT_NE(t.game().phase(), TablePhase::Betting);  // betting round over

    // The big blind is all in; the two others bet on after the flop.
    t.runToTurn();
    ASSERT_EQ(t.game().turnSeat(), 1);
    ASSERT_FALSE(t.act(1, kHoldemRaise, 100'000).wasRefused());
    ASSERT_FALSE(t.act(0, kHoldemCall, 100'000).wasRefused());
    expectChipsConserved(t);
}

TEST(HoldemGame, AShortAllInDoesNotReopenTheBettingToWhoHasActed) {
    HoldemTable t;
    t.sit(0, kStack);
    t.sit(1, kStack);
    t.sit(2, 170'000);
    t.runToTurn();
    // Pre-flop: seat 0 raises to 150,000 (a raise of 100,000).
    ASSERT_FALSE(t.act(0, kHoldemRaise, 150'000).wasRefused());
    ASSERT_FALSE(t.act(1, kHoldemCall, 125'000).wasRefused());
    // The big blind goes all in to 170,000: 20,000 more, short of a full raise.
    ASSERT_FALSE(t.act(2, kHoldemAllIn).wasRefused());
    ASSERT_EQ(t.game().turnSeat(), 0);
    const auto reraise = t.act(0, kHoldemRaise, 200'000);
    EXPECT_TRUE(reraise.wasRefused());
    EXPECT_NE(reraise.refused.find("not reopened"), std::string::npos) << reraise.refused;
    EXPECT_FALSE(t.act(0, kHoldemCall, 20'000).wasRefused());
    EXPECT_FALSE(t.act(1, kHoldemCall, 20'000).wasRefused());
    expectChipsConserved(t);
}

TEST(HoldemGame, ATimedOutPlayerChecksIfHeCanElseFolds) {
    HoldemTable t;
    firstTurnOfThree(t);
    ASSERT_TRUE(t.timer());
    EXPECT_EQ(t.timer()->after, HoldemSettings{}.turnTime);
    const uint64_t staleToken = t.timer()->token;
    t.fireTimer();
    EXPECT_TRUE(t.game().seat(0).folded);
    EXPECT_EQ(t.last<HoldemBet>(-1)->action, kHoldemFold);
    // The old timer firing again changes nothing.
    const auto late = t.feed(TimerFired{staleToken});
    EXPECT_TRUE(late.messages.empty());
    EXPECT_EQ(t.game().turnSeat(), 1);

    ASSERT_FALSE(t.act(1, kHoldemCall, kSmallBlind).wasRefused());
    ASSERT_EQ(t.game().turnSeat(), 2);
    t.fireTimer();  // the big blind may check
    EXPECT_FALSE(t.game().seat(2).folded);
    EXPECT_EQ(t.last<HoldemBet>(-1)->action, kHoldemCheck);
    t.runToTurn();
    EXPECT_EQ(t.game().board().size(), 3u);
    expectChipsConserved(t);
}

TEST(HoldemGame, EachSeatSeesOnlyItsOwnPocketCards) {
    HoldemTable t;
    firstTurnOfThree(t);
    for (int seat = 0; seat < 3; ++seat) {
        const auto deal = t.received<HoldemDealCard>(seat);
        ASSERT_EQ(deal.size(), 1u) << seat;
        ASSERT_EQ(deal[0].pockets.size(), 3u);
        for (const HoldemPocketCards& p : deal[0].pockets) {
            if (p.seat == seat) {
                EXPECT_EQ(p.card1, t.game().pocket(seat)[0]);
                EXPECT_EQ(p.card2, t.game().pocket(seat)[1]);
                EXPECT_NE(p.card1, 52);
            } else {
                EXPECT_EQ(p.card1, 52) << seat << " sees " << p.seat;
                EXPECT_EQ(p.card2, 52) << seat << " sees " << p.seat;
            }
        }
    }
    const auto watched = t.received<HoldemDealCard>(-1);
    ASSERT_EQ(watched.size(), 1u);
    for (const HoldemPocketCards& p : watched[0].pockets) {
        EXPECT_EQ(p.card1, 52);
    }
    // Everyone bought in through the table's account.
    ASSERT_EQ(t.money().size(), 3u);
    EXPECT_EQ(t.money()[1].from, ChipAccount::player(HoldemTable::userIdOf(1)));
    EXPECT_EQ(t.money()[1].to, ChipAccount::table());
    EXPECT_EQ(t.money()[1].amount, kStack);
}

TEST(HoldemGame, APlayerWhoSitsDownDuringAHandGetsTheTableAndPlaysTheNext) {
    HoldemTable t;
    firstTurnOfThree(t);
    t.checkOrCall();
    t.checkOrCall();
    t.checkOrCall();
    t.runToTurn();  // the flop is out, seat 1 to act
    ASSERT_EQ(t.game().turnSeat(), 1);
    t.clock().advance(std::chrono::seconds(3));
    const auto out = t.feed(SitDown{.seat = 6, .userId = 600, .nickname = "late", .stack = kStack});
    EXPECT_FALSE(out.wasRefused());
    const auto stake = t.last<HoldemRoomStake>(6);
    ASSERT_TRUE(stake);
    EXPECT_EQ(stake->stake, kBigBlind);
    const auto snapshot = t.last<HoldemTableState>(6);
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(t.last<HoldemTableState>(0)) << "the others are not sent a snapshot";
    EXPECT_EQ(snapshot->phase, kPhaseBetting);
    EXPECT_EQ(snapshot->turnSeat, 1);
    EXPECT_EQ(snapshot->pot, 3 * kBigBlind);
    EXPECT_FLOAT_EQ(snapshot->remainingSeconds, 7.0f);
    const auto board = t.game().board();
    EXPECT_EQ(snapshot->community, std::vector<int32_t>(board.begin(), board.end()));
    ASSERT_EQ(snapshot->seats.size(), 3u);
    for (const HoldemSnapshotSeat& s : snapshot->seats) {
        EXPECT_EQ(s.card1, 52);
        EXPECT_EQ(s.card2, 52);
        EXPECT_FALSE(s.folded);
    }
    EXPECT_FALSE(t.game().seat(6).inHand);
    expectChipsConserved(t);

    // He is dealt into the next hand.
    for (int guard = 0; guard < 30 && t.game().phase() == TablePhase::Betting; ++guard) {
        t.checkOrCall();
        t.runToTurn();
    }
    t.runToResult();
    t.fireTimer();
    t.runToTurn();
    const auto next = t.last<RoomStartRound>(6);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->seats.size(), 4u);
    EXPECT_TRUE(t.game().seat(6).inHand);
}

TEST(HoldemGame, ADisconnectedPlayerFoldsOnHisTurnAndHisSeatIsFreedAtTheEnd) {
    HoldemTable t;
    firstTurnOfThree(t);
    // On his turn: folded at once, the turn moves on.
    t.feed(Disconnect{0});
    EXPECT_TRUE(t.game().seat(0).folded);
    EXPECT_EQ(t.game().turnSeat(), 1);
    // Not on his turn: nothing yet; when his turn comes he folds without waiting.
    const auto quiet = t.feed(Disconnect{2});
    EXPECT_TRUE(quiet.messages.empty());
    EXPECT_FALSE(t.game().seat(2).folded);
    t.act(1, kHoldemRaise, 125'000);
    EXPECT_TRUE(t.game().seat(2).folded);
    ASSERT_EQ(t.game().phase(), TablePhase::Result);
    EXPECT_TRUE(t.game().seat(0).occupied);

    const int64_t leftWith0 = t.game().seat(0).stack;
    const int64_t leftWith2 = t.game().seat(2).stack;
    t.fireTimer();
    EXPECT_FALSE(t.game().seat(0).occupied);
    EXPECT_FALSE(t.game().seat(2).occupied);
    const auto& money = t.money();
    ASSERT_GE(money.size(), 5u);
    EXPECT_EQ(money[3].to, ChipAccount::player(HoldemTable::userIdOf(0)));
    EXPECT_EQ(money[3].amount, leftWith0);
    EXPECT_EQ(money[4].to, ChipAccount::player(HoldemTable::userIdOf(2)));
    EXPECT_EQ(money[4].amount, leftWith2);
    EXPECT_EQ(t.received<RoomUserLeave>(1).size(), 2u);
    // One player is left: the table waits.
    EXPECT_EQ(t.game().phase(), TablePhase::Waiting);
    EXPECT_TRUE(t.last<RoomWaitRound>(1));
    expectChipsConserved(t);
}

TEST(HoldemGame, ALeaveDuringTheHandIsBookedAndTakenAtItsEnd) {
    HoldemTable t;
    firstTurnOfThree(t);
    t.feed(Leave{1});
    const auto booked = t.last<RoomBookExit>(0);
    ASSERT_TRUE(booked);
    EXPECT_EQ(booked->userId, HoldemTable::userIdOf(1));
    EXPECT_TRUE(booked->booked);
    EXPECT_TRUE(t.game().seat(1).inHand);
    // He still plays the hand out.
    EXPECT_FALSE(t.act(0, kHoldemFold).wasRefused());
    EXPECT_FALSE(t.act(1, kHoldemFold).wasRefused());
    t.fireTimer();
    EXPECT_FALSE(t.game().seat(1).occupied);
    EXPECT_EQ(t.money().back().to, ChipAccount::player(HoldemTable::userIdOf(1)));
    EXPECT_EQ(t.money().back().amount, kStack - kSmallBlind);
    // A leave between hands frees the seat at once.
    t.feed(Leave{0});
    EXPECT_FALSE(t.game().seat(0).occupied);
    expectChipsConserved(t);
}

TEST(HoldemGame, ASeatSittingOutIsNotDealtInUntilHeComesBack) {
    HoldemTable t;
    for (int seat = 0; seat < 3; ++seat) {
        t.sit(seat, kStack);
    }
    t.feed(SitOut{1, true});
    t.runToTurn();
    EXPECT_FALSE(t.game().seat(1).inHand);
    EXPECT_EQ(t.last<RoomStartRound>(0)->seats.size(), 2u);
    // Heads-up between 0 and 2 now; he asks back in during the hand and plays the next one.
    t.feed(SitOut{1, false});
    EXPECT_FALSE(t.game().seat(1).inHand);
    EXPECT_FALSE(t.act(t.game().turnSeat(), kHoldemFold).wasRefused());
    t.runToResult();
    t.fireTimer();
    t.runToTurn();
    EXPECT_TRUE(t.game().seat(1).inHand);
    EXPECT_EQ(t.last<RoomStartRound>(1)->seats.size(), 3u);
    // Everyone sitting out: the table waits instead of dealing.
    t.act(t.game().turnSeat(), kHoldemFold);
    t.act(t.game().turnSeat(), kHoldemFold);
    for (int seat = 0; seat < 3; ++seat) {
        t.feed(SitOut{seat, true});
    }
    t.runToResult();
    t.fireTimer();
    EXPECT_EQ(t.game().phase(), TablePhase::Waiting);
    EXPECT_TRUE(t.last<RoomWaitRound>(0));
    // While the cards are dealt nobody may bet yet.
    t.feed(SitOut{0, false});
    t.feed(SitOut{2, false});
    t.fireTimer();
    ASSERT_EQ(t.game().phase(), TablePhase::Dealing);
    EXPECT_TRUE(t.act(t.game().button(), kHoldemFold).wasRefused());
    expectChipsConserved(t);
}

TEST(HoldemGame, CardsAreShownOnlyAfterTheResultAndOnce) {
    HoldemTable t;
    firstTurnOfThree(t);
    EXPECT_TRUE(t.feed(ShowCards{0}).wasRefused());
    t.act(0, kHoldemFold);
    t.act(1, kHoldemFold);
    ASSERT_EQ(t.game().phase(), TablePhase::Result);
    EXPECT_FALSE(t.feed(ShowCards{0}).wasRefused());
    const auto shown = t.last<HoldemShowCard>(2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->pocket.seat, 0);
    EXPECT_EQ(shown->pocket.card1, t.game().pocket(0)[0]);
    EXPECT_TRUE(t.feed(ShowCards{0}).wasRefused());
}

TEST(HoldemGame, SettingsOutsideTheRulesAreRefused) {
    ManualClock clock{std::chrono::system_clock::time_point{}};
    EXPECT_THROW(HoldemGame(HoldemSettings{.gameKind = 7}, clock), std::invalid_argument);
    EXPECT_THROW(HoldemGame(HoldemSettings{.stakeIndex = 4}, clock), std::invalid_argument);
    EXPECT_THROW(HoldemGame(HoldemSettings{.seatCount = 1}, clock), std::invalid_argument);
    EXPECT_THROW(HoldemGame(HoldemSettings{.seatCount = 10}, clock), std::invalid_argument);
    EXPECT_EQ(HoldemGame(HoldemSettings{.stakeIndex = 3}, clock).bigBlind(), 1'000'000);
}

}  // namespace
}  // namespace pelora::server::holdem
