// Whole Big Two hands without a socket: the deal, the lead, beating and passing, the trick
// change, refused plays, timeouts, the end with its scoring, joiners, leavers and disconnects.

#include "server/games/bigtwo/bigtwo_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/testing/log_capture.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/table_messages.h"
#include "rules/bigtwo_rules.h"
#include "rules/testing/card_text.h"
#include "server/games/bigtwo/testing/bigtwo_table_driver.h"

namespace pelora::server::bigtwo {
namespace {

using rules::testing::cards;
using std::chrono::milliseconds;
using testing::StackedDeck;
using testing::TableDriver;

// Seat 0 holds the three of suit 3 and leads; seat 3 holds two twos.
const char* const kHands[4] = {
    "3s 3h 4s 5s 6s 7s 8d 9d Td Jd Qd Kd Ah",
    "3d 3c 4h 5h 6h 7h 8s 9s Ts Js Qs Ks 2d",
    "4d 4c 5d 5c 6d 6c 7d 7c 8h 9h Th Jh 2h",
    "8c 9c Tc Jc Qc Kc Ac Ad 2c As Qh Kh 2s",
};

// The hands dealt to seats 0, 1, 2, 3: kHands from `first` on, round the table.
std::vector<int> stackedFront(int first = 0) {
    std::vector<int> front;
    for (int i = 0; i < 4; ++i) {
        const std::vector<int> codes = cards(kHands[(first + i) % 4]);
        front.insert(front.end(), codes.begin(), codes.end());
    }
    return front;
}

std::vector<int> sorted(std::vector<int> codes) {
    sortByNumber(codes);
    return codes;
}

class BigTwoGameTest : public ::testing::Test {
protected:
    BigTwoGameTest() : deck_(stackedFront()), table_(settings(), deck_) {}

    static BigTwoSettings settings() {
        BigTwoSettings s;
        s.stakePerCard = 100;
        return s;
    }

    BigTwoGame& game() { return table_.game(); }

    // Four players seated, the hand dealt and every table's deal animation done.
    void startHand(std::array<std::int64_t, 4> money = {10000, 10000, 10000, 10000}) {
        for (int s = 0; s < 4; ++s) {
            table_.sit(s, money[s]);
        }
        ASSERT_EQ(game().phase(), BigTwoGame::Phase::Waiting);
        table_.fire();  // the start delay
        ASSERT_EQ(game().phase(), BigTwoGame::Phase::Dealing);
        for (int s = 0; s < 4; ++s) {
            ready(s);
        }
        ASSERT_EQ(game().phase(), BigTwoGame::Phase::Playing);
    }

    void ready(int seat) {
        table_.request(seat,
                       BigTwoTurnReady{.gameNumber = game().gameNumber(), .seat = seat}.packet());
    }

    Outbox play(int seat, const std::string& text) {
        const std::vector<int> codes = cards(text);
        return table_.request(seat, BigTwoDownCardRequest{.gameNumber = game().gameNumber(),
                                                          .seat = seat,
                                                          .cards = {codes.begin(), codes.end()}}
                                        .packet());
    }
    Outbox pass(int seat) { return play(seat, ""); }

    std::vector<BigTwoDownCard> plays(int viewer = 0) {
        return table_.received<BigTwoDownCard>(viewer);
    }

    StackedDeck deck_;
    TableDriver table_;
};

TEST_F(BigTwoGameTest, DealsThirteenCardsEachAndShowsEachSeatOnlyItsOwn) {
    startHand();
    for (int viewer = 0; viewer < 4; ++viewer) {
        const auto deals = table_.received<BigTwoDealCard>(viewer);
        ASSERT_EQ(deals.size(), 1u);
        ASSERT_EQ(deals[0].hands.size(), 4u);
        for (const BigTwoDealtHand& dealt : deals[0].hands) {
            const std::vector<int> shown(dealt.cards.begin(), dealt.cards.end());
            if (dealt.seat == viewer) {
                EXPECT_EQ(sorted(shown), sorted(cards(kHands[viewer])));
            } else {
                EXPECT_EQ(shown, std::vector<int>(13, 52)) << viewer << " sees " << dealt.seat;
            }
        }
    }
    const auto starts = table_.received<BigTwoStartRound>(2);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].bossSeat, 0);  // the holder of the three of suit 3
    EXPECT_EQ(starts[0].seats.size(), 4u);
    EXPECT_LT(starts[0].eventCount, starts[0].eventTarget);  // no award-event round
    EXPECT_EQ(game().turnSeat(), 0);
    EXPECT_EQ(table_.received<BigTwoTurnSlot>(3).back().seat, 0);
}

TEST_F(BigTwoGameTest, LeadingBeatingPassingAndTheTrickChange) {
    startHand();
    play(0, "3s");
    play(1, "3d");  // the same rank in a stronger suit
    play(2, "4d");
    pass(3);
    pass(0);
    pass(1);
    // Everyone after seat 2 passed: seat 2 takes the trick and leads on an empty table.
    EXPECT_EQ(game().bossSeat(), 2);
    EXPECT_EQ(game().turnSeat(), 2);
    EXPECT_EQ(game().table().jokbo, -1);
    const auto bosses = table_.received<BigTwoChangeBoss>(1);
    ASSERT_EQ(bosses.size(), 1u);
    EXPECT_EQ(bosses[0].bossSeat, 2);

    play(2, "7d 7c");
    play(3, "Ac Ad");
    play(0, "3h 3s");  // already played: refused
    pass(0);
    play(1, "2d");  // a single on a pair: refused
    pass(1);
    pass(2);
    EXPECT_EQ(game().bossSeat(), 3);

    const auto seen = plays(2);
    std::vector<std::pair<int, std::size_t>> order;
    order.reserve(seen.size());
    for (const BigTwoDownCard& p : seen) {
        order.emplace_back(p.seat, p.cards.size());
    }
    const std::vector<std::pair<int, std::size_t>> expected = {
        {0, 1}, {1, 1}, {2, 1}, {3, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 2}, {0, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(game().handOf(2).size(), 10u);
    EXPECT_EQ(game().handOf(3).size(), 11u);
}

struct RefusedCase {
    const char* name;
    int seat;
    const char* cards;  // "" for a pass
    int gameNumberOffset;
    bool turnComesBack;  // the seat had the turn: it is given the turn again
};

TEST_F(BigTwoGameTest, RefusedPlaysLeaveTheGameUndisturbed) {
    engine::testing::LogCapture log;
    startHand();
    play(0, "3s");
    play(1, "5h");
    // Seat 2 to play on the 5h.
    const RefusedCase cases[] = {
        {"not the seat's turn", 3, "8c", 0, false},
        {"cards the seat does not hold", 2, "2d", 0, true},
        {"lower than the table", 2, "4c", 0, true},
        {"a pair on a single", 2, "5d 5c", 0, true},
        {"the same card twice", 2, "7d 7d", 0, true},
        {"an old game number", 2, "7d", -1, true},
        {"a pass out of turn", 3, "", 0, false},
    };
    for (const RefusedCase& c : cases) {
        table_.clearInboxes();
        const int turn = game().turnSeat();
        const std::vector<int> hand = game().handOf(c.seat);
        const BigTwoTable before = game().table();
        const std::vector<int> codes = cards(c.cards);
        const Outbox out = table_.request(
            c.seat, BigTwoDownCardRequest{.gameNumber = game().gameNumber() + c.gameNumberOffset,
                                          .seat = c.seat,
                                          .cards = {codes.begin(), codes.end()}}
                        .packet());
        EXPECT_EQ(game().turnSeat(), turn) << c.name;
        EXPECT_EQ(game().handOf(c.seat), hand) << c.name;
        EXPECT_EQ(game().table().cards, before.cards) << c.name;
        EXPECT_TRUE(out.money.empty()) << c.name;
        EXPECT_FALSE(out.refused.empty()) << c.name;
        for (int s = 0; s < 4; ++s) {
            EXPECT_TRUE(table_.received<BigTwoDownCard>(s).empty()) << c.name;
            const bool again = c.turnComesBack && s == c.seat;
            EXPECT_EQ(table_.received<BigTwoTurnSlot>(s).size(), again ? 1u : 0u)
                << c.name << " seat " << s;
        }
        EXPECT_TRUE(out.nextTimer.has_value()) << c.name;  // the turn's timer still runs
    }
    // A play naming another seat never becomes an event.
    table_.clearInboxes();
    table_.request(3,
                   BigTwoDownCardRequest{
                       .gameNumber = game().gameNumber(), .seat = 2, .cards = {cards("7d")[0]}}
                       .packet());
    EXPECT_TRUE(table_.received<BigTwoDownCard>(0).empty());
    // The leader may not pass.
    play(2, "7d");
    pass(3);
    pass(0);
    pass(1);
    ASSERT_EQ(game().turnSeat(), 2);
    table_.clearInboxes();
    pass(2);
    EXPECT_TRUE(table_.received<BigTwoDownCard>(0).empty());
    EXPECT_EQ(game().turnSeat(), 2);
    EXPECT_EQ(table_.received<BigTwoTurnSlot>(2).size(), 1u);
}

TEST_F(BigTwoGameTest, ATimedOutLeaderPlaysItsWeakestCardAndAFollowerPasses) {
    startHand();
    ASSERT_TRUE(table_.timer());
    EXPECT_EQ(*table_.timer(), milliseconds(16000));  // 15 s and a second of grace
    // A timer that fires early changes nothing and is armed again for the rest.
    table_.clock().advance(milliseconds(10000));
    const Outbox early = table_.send(TimerFired{});
    EXPECT_TRUE(early.messages.empty());
    EXPECT_EQ(early.nextTimer, milliseconds(6000));

    table_.fire();  // seat 0 leads and lets the time run out
    ASSERT_EQ(plays().size(), 1u);
    EXPECT_EQ(plays()[0].cards, std::vector<int32_t>{cards("3s")[0]});
    EXPECT_EQ(game().turnSeat(), 1);
    table_.fire();  // seat 1 follows and lets the time run out
    ASSERT_EQ(plays().size(), 2u);
    EXPECT_TRUE(plays()[1].cards.empty());
    EXPECT_EQ(game().turnSeat(), 2);
    EXPECT_EQ(game().handOf(1).size(), 13u);
}

TEST_F(BigTwoGameTest, TheFirstOutWinsAndTheLosersPayByCardsTwosAndTheirMoney) {
    engine::testing::LogCapture log;
    startHand({10000, 10000, 3000, 10000});
    play(0, "3s");
    play(1, "3d");
    // The others drop their connections: their turns pass at once.
    for (int s : {1, 2, 3}) {
        table_.send(Disconnect{.seat = s});
    }
    ASSERT_EQ(game().turnSeat(), 0);
    play(0, "4s");
    for (const char* card : {"3h", "5s", "6s", "7s", "8d", "9d", "Td", "Jd", "Qd", "Kd", "Ah"}) {
        ASSERT_EQ(game().turnSeat(), 0) << card;
        play(0, card);
    }
    ASSERT_EQ(game().phase(), BigTwoGame::Phase::Result);

    const auto results = table_.received<BigTwoResult>(0);
    ASSERT_EQ(results.size(), 1u);
    const BigTwoResult& r = results[0];
    EXPECT_EQ(r.winnerSeat, 0);
    EXPECT_EQ(r.nextBossSeat, 0);
    ASSERT_EQ(r.losers.size(), 3u);
    // Seat 1: 12 cards with one two, x4. Seat 2: 13 cards with one two, x4, capped at its 3000.
    // Seat 3: 13 cards with two twos, x8, capped at its 10000.
    EXPECT_EQ(r.losers[0].seat, 1);
    EXPECT_EQ(r.losers[0].amount, 100 * 12 * 4);
    EXPECT_EQ(r.losers[1].amount, 3000);
    EXPECT_EQ(r.losers[1].money, 0);
    EXPECT_EQ(r.losers[2].amount, 10000);
    EXPECT_EQ(r.winnerAmount, 4800 + 3000 + 10000);
    EXPECT_EQ(r.winnerMoney, 10000 + 17800);

    // What the table shows as the multiplier is the one that was charged.
    const auto open = table_.received<BigTwoOpenHands>(2);
    ASSERT_EQ(open.size(), 1u);
    for (const BigTwoSeatCards& h : open[0].hands) {
        if (h.seat == 1) {
            EXPECT_EQ(bigTwoLossMultiplier({h.cards.begin(), h.cards.end()}), 4);
            EXPECT_EQ(h.cards.size(), 12u);
        }
    }

    ASSERT_EQ(table_.transfers().size(), 3u);
    for (const Transfer& t : table_.transfers()) {
        EXPECT_EQ(t.to, LedgerAccount::player(100, BalanceKind::Money));
        EXPECT_EQ(t.reason, "big two hand");
    }
    EXPECT_FALSE(table_.overdrawn());
    EXPECT_EQ(table_.balance(100), 27800);
    EXPECT_EQ(table_.balance(102), 0);

    // After the result pause the table clears and the disconnected players leave.
    const Outbox cleared = table_.fire();
    EXPECT_EQ(game().phase(), BigTwoGame::Phase::Waiting);
    EXPECT_EQ(cleared.departed, (std::vector<std::uint32_t>{101, 102, 103}));
    EXPECT_EQ(table_.received<BigTwoEndRound>(0).size(), 1u);
    EXPECT_EQ(table_.received<RoomUserLeave>(0).size(), 3u);
    EXPECT_FALSE(cleared.nextTimer);  // one player cannot start a hand
}

TEST(BigTwoGameBoss, TheLastWinnerLeadsTheNextHand) {
    // The second deal gives the three of suit 3 to seat 1.
    StackedDeck deck(std::vector<std::vector<int>>{stackedFront(0), stackedFront(3)});
    TableDriver table(BigTwoSettings{}, deck);
    for (int s = 0; s < 4; ++s) {
        table.sit(s, 10000);
    }
    table.fire();
    for (int s = 1; s < 4; ++s) {
        table.send(Disconnect{.seat = s});
    }
    table.send(TurnReady{.seat = 0, .gameNumber = 1});
    for (const char* card :
         {"3s", "3h", "4s", "5s", "6s", "7s", "8d", "9d", "Td", "Jd", "Qd", "Kd", "Ah"}) {
        table.send(PlayCards{.seat = 0, .gameNumber = 1, .cards = cards(card)});
    }
    ASSERT_EQ(table.game().phase(), BigTwoGame::Phase::Result);
    table.fire();  // the table clears; the three who dropped are gone
    for (int s = 1; s < 4; ++s) {
        table.sit(s, 10000);
    }
    table.fire();
    ASSERT_EQ(table.game().phase(), BigTwoGame::Phase::Dealing);
    EXPECT_EQ(table.game().gameNumber(), 2);
    const std::vector<int>& seat1 = table.game().handOf(1);
    ASSERT_NE(std::find(seat1.begin(), seat1.end(), cards("3s")[0]), seat1.end());
    EXPECT_EQ(table.game().bossSeat(), 0);
}

TEST_F(BigTwoGameTest, AJoinerAndAReturningPlayerGetTheHandUnderWay) {
    table_.sit(0, 10000);
    table_.sit(1, 10000);
    table_.sit(2, 10000);
    table_.fire();
    // Mid-deal, a fourth player sits down: the deal is 1.2 s under way.
    table_.clock().advance(milliseconds(1200));
    table_.sit(3, 10000);
    auto states = table_.received<BigTwoTableState>(3);
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].state, OP_SC_ROOM_DEAL_CARD);
    EXPECT_FLOAT_EQ(states[0].timeValue, -1.2f);
    EXPECT_EQ(states[0].players.size(), 3u);
    for (int s = 0; s < 3; ++s) {
        ready(s);
    }
    ASSERT_EQ(game().phase(), BigTwoGame::Phase::Playing);
    EXPECT_FALSE(game().isPlaying(3));  // watches until the next hand

    play(0, "3s");
    table_.clock().advance(milliseconds(7500));
    table_.send(Disconnect{.seat = 1});  // its turn passes at once
    ASSERT_EQ(game().turnSeat(), 2);
    table_.clock().advance(milliseconds(4000));
    table_.send(SitDown{.seat = 1, .userId = 101, .nickname = "p1", .money = 10000});
    states = table_.received<BigTwoTableState>(1);
    ASSERT_EQ(states.size(), 1u);
    const BigTwoTableState& s = states[0];
    EXPECT_EQ(s.state, OP_SC_ROOM_TURN_SLOT);
    EXPECT_EQ(s.stateSeat, 2);
    EXPECT_EQ(s.turnSeat, 2);
    EXPECT_FLOAT_EQ(s.timeValue, 11.0f);  // 15 s less the 4 s since seat 2's turn began
    ASSERT_EQ(s.players.size(), 3u);
    for (const BigTwoStatePlayer& p : s.players) {
        EXPECT_LE(p.hand.size() + p.played.size(), 13u);
        if (p.seat == 1) {
            EXPECT_EQ(sorted({p.hand.begin(), p.hand.end()}), sorted(cards(kHands[1])));
        } else {
            EXPECT_TRUE(std::all_of(p.hand.begin(), p.hand.end(), [](int c) { return c == 52; }));
        }
        if (p.seat == 0) {
            EXPECT_EQ(p.played, std::vector<int32_t>{cards("3s")[0]});
            EXPECT_EQ(p.hand.size(), 12u);
        }
    }
    // Back at the table, seat 1 plays its own turns again.
    pass(2);
    EXPECT_EQ(game().turnSeat(), 0);
    play(0, "4s");
    EXPECT_EQ(game().turnSeat(), 1);
}

TEST_F(BigTwoGameTest, LeavingDuringAHandIsBookedAndBetweenHandsIsAtOnce) {
    startHand();
    table_.request(1, RoomExitRequest{}.packet());
    EXPECT_TRUE(game().isSeated(1));
    auto booked = table_.received<RoomBookExit>(0);
    ASSERT_EQ(booked.size(), 1u);
    EXPECT_EQ(booked[0].userId, 101u);
    EXPECT_TRUE(booked[0].booked);
    table_.request(2, RoomExitRequest{}.packet());
    table_.request(2, RoomExitRequest{}.packet());  // pressed again: the booking is off
    booked = table_.received<RoomBookExit>(0);
    ASSERT_EQ(booked.size(), 3u);
    EXPECT_FALSE(booked[2].booked);

    for (int s : {1, 2, 3}) {
        table_.send(Disconnect{.seat = s});
    }
    for (const char* card :
         {"3s", "3h", "4s", "5s", "6s", "7s", "8d", "9d", "Td", "Jd", "Qd", "Kd", "Ah"}) {
        play(0, card);
    }
    const Outbox cleared = table_.fire();
    EXPECT_EQ(cleared.departed.size(), 3u);
    const Outbox left = table_.send(LeaveSeat{.seat = 0});
    EXPECT_EQ(left.departed, std::vector<std::uint32_t>{100});
    EXPECT_FALSE(game().isSeated(0));
}

TEST(BigTwoGameSeats, TwoPlayersPlayWithTheWeakestDealtCardLeading) {
    BigTwoSettings settings;
    settings.seatCount = 2;
    // Seat 1 gets the 3 of suit 2 as its weakest; the 3 of suit 3 stays in the deck.
    StackedDeck deck(
        cards("4s 5s 6s 7s 8s 9s Ts Js Qs Ks As 2s 4h "
              "3h 5h 6h 7h 8h 9h Th Jh Qh Kh Ah 2h 4d"));
    TableDriver table(settings, deck);
    table.sit(0, 5000);
    table.sit(1, 5000);
    table.sit(2, 5000);  // no such seat at a two-seat table
    EXPECT_FALSE(table.game().isSeated(2));
    table.fire();
    EXPECT_EQ(table.game().bossSeat(), 1);
    EXPECT_EQ(table.game().handOf(0).size(), 13u);
    EXPECT_EQ(table.game().handOf(1).size(), 13u);
}

}  // namespace
}  // namespace pelora::server::bigtwo
