// The Hold'em table built from its real layout under the real main controller, connected to a
// scripted server peer: seating around the felt, a whole hand's messages (deal, turns, bets,
// betting-round ends, the board, showdown and result), the betting controls and the requests
// they send, the snapshot for a player who sits down during a hand, and malformed messages that
// must leave the table as it was.

#include "tables/holdem/room_holdem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/testing/client_fixture.h"
#include "engine/input/touch_testing.h"
#include "engine/platform/audio.h"
#include "engine/window/sdl_window.h"
#include "rules/card.h"
#include "rules/money_text.h"
#include "tables/testing/table_scene_fixture.h"
#include "ui/chat_lines.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

// With the local player in seat 5, no seat number equals its own screen position, so code that
// mixes up the two fails in these tests.
constexpr uint32_t kLocalId = 100;
constexpr int kLocalSeat = 5;

// Writes the user list field by field; the types fix the width of each field, so they must match
// what the table reads. No count is sent: the two leading words are 0 even for three users, and
// the entries run to the end of the packet. The fields that the tests do not vary get the same
// values for every user.
CPacket userList(const std::vector<std::tuple<int32_t, uint32_t, std::string, int64_t>>& users) {
    CPacket packet(OP_SC_ROOM_USER_LIST);
    packet.append<uint32_t>(0);
    packet.append<int32_t>(0);
    for (const auto& [seat, userId, nickname, money] : users) {
        packet.append<int32_t>(seat);
        packet.append<uint32_t>(userId);
        packet << nickname;
        packet.append<int64_t>(money);
        packet.append<bool>(false);
        packet << std::string();
        packet.append<char>(0);
        packet.append<bool>(false);
        packet.append<int32_t>(0);
        packet.append<char>(0);
        packet.append<int32_t>(0);
        packet.append<int32_t>(1);
    }
    return packet;
}

// `money` is what the seat has left after the action and `betNow` its total in this betting round,
// not the step. A small blind of 100 that later calls 200 is therefore sent as bet 200 with 100
// less money than before. `pot` and `callLevel` are likewise the values after the action.
HoldemBet bet(int32_t seat, int32_t action, int64_t money, int64_t betNow, int64_t pot,
              int64_t callLevel) {
    HoldemBet b;
    b.gameNumber = 77;
    b.seat = seat;
    b.action = action;
    b.money = money;
    b.bet = betNow;
    b.pot = pot;
    b.callLevel = callLevel;
    return b;
}

// The dealer stays in seat 7 and the game number at 77 in all these helpers, so that turns, bets
// and deals belong to the round that startRound() opens.
HoldemTurn turn(int32_t seat) {
    HoldemTurn t;
    t.gameNumber = 77;
    t.dealerSeat = 7;
    t.turnSeat = seat;
    return t;
}

// Plays the server's side of a hand. Tests build messages with the helpers below, hand them over
// with deliver(), let time pass with run() or a wait, and then read the widgets and the requests
// sent. Seats 1, 5 and 7 are the usual players, which leaves gaps in the seat order that the deal
// has to step over.
class RoomHoldemTest : public TableSceneFixture<CRoom_Holdem> {
protected:
    void SetUp() override {
        TableSceneFixture::SetUp();
        // The base SetUp() creates main_, so it comes first. Id, seat and stake have to be in
        // place before enterTable(), because the table arranges its seats around the local one on
        // entering, before any user list has come.
        main_->My_Infomation.userId = kLocalId;
        main_->m_Room.seatNumber = kLocalSeat;
        main_->m_Room.stakeMoney = 100;
        main_->My_Infomation.avatarKind = 0;
        main_->My_Infomation.avatarIndex = 6;
        main_->My_Infomation.premiumLevel = 1;
        enterTable(kSceneHoldem);
    }

    // Dereferences without a check, so it is meant for seats 0 to 8.
    const HoldemSeatWidgets& seat(int s) const { return *table()->holdemSeat(s); }
    // Hides the base version of the same name to give every wait in these tests the same limit of
    // 600.
    bool waitSent(uint16_t opcode, size_t count = 1) {
        return TableSceneFixture::waitSent(opcode, count, 600);
    }
    // Sleeps in real time and runs no frames. It stands before checks that nothing was sent, so
    // that a request sent by mistake has time to arrive and be noticed; checks for an expected
    // request use waitSent() instead.
    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }

    // The local player in seat 5 with 5,000, ann in seat 7 (the dealer), bob in seat 1.
    void seatThree() {
        deliver(userList(
            {{1, 11, "bob", 8000}, {kLocalSeat, kLocalId, "me", 5000}, {7, 17, "ann", 6000}}));
    }
    // The stacks repeat those of seatThree(), so starting a round changes nobody's money. The
    // seats listed here are the ones that play the round.
    void startRound(int64_t pot = 0) {
        RoomStartRound start;
        start.gameNumber = 77;
        start.bossSeat = 7;
        start.pot = pot;
        start.seats = {{1, 8000}, {kLocalSeat, 5000}, {7, 6000}};
        deliver(start.packet());
    }
    // The local player gets 48 and 49, a pair of aces. The other two arrive as kNoCard, since a
    // player is not told the opponents' cards, and must therefore land face down.
    void dealPockets() {
        HoldemDealCard deal;
        deal.gameNumber = 77;
        deal.pockets = {{1, kNoCard, kNoCard}, {kLocalSeat, 48, 49}, {7, kNoCard, kNoCard}};
        deliver(deal.packet());
    }
};

TEST_F(RoomHoldemTest, SeatsGoRoundTheTableFromTheLocalSeat) {
    // Screen position p shows seat (local + p) mod 9.
    struct Case {
        int seat;
        int position;
        engine::Vec2 place;
    };
    // The places show the direction: position 1 lies left of the local seat, position 8 right of
    // it at about the same distance (281 and 280), and position 4 on the far side. Seat 4 is at
    // position 8 because (4 - 5 + 9) mod 9 = 8.
    for (const Case& c : {Case{kLocalSeat, 0, {638, 182}}, Case{6, 1, {357, 182}},
                          Case{0, 4, {377, 622}}, Case{4, 8, {918, 182}}}) {
        SCOPED_TRACE(c.seat);
        // Checked before any user list is delivered: the seats are placed on entering, not when
        // players appear.
        EXPECT_EQ(table()->screenPosition(c.seat), c.position);
        EXPECT_EQ(table()->seatPanel(c.seat)->root->getPosition(), c.place);
    }
    EXPECT_EQ(table()->seatPanel(kLocalSeat)->m_Avatar->getTextureName(),
              "Common/Avatar2/Vedad_avatar_06.png")
        << "the local player's own built-in avatar";
    seatThree();
    EXPECT_EQ(table()->GetUserSize(), 3);
    EXPECT_EQ(table()->seatPanel(7)->m_Name->getString(), "ann");
    EXPECT_EQ(table()->seatPanel(7)->m_UserMoney->getString(), "6K");
    EXPECT_EQ(chat()->clears, 1) << "the table starts with an empty chat box";
    // The list sends the same values for ann and the local player apart from id, name, seat and
    // money. The mark must therefore come from the premium level that SetUp() gave the local user.
    EXPECT_TRUE(seat(kLocalSeat).m_MarkPremium->isVisible());
    EXPECT_FALSE(seat(7).m_MarkPremium->isVisible());

    // Leaving: another player's seat empties; "exit" asks the server and waits.
    CPacket leave(OP_SC_ROOM_USER_LEAVE);
    leave.append<uint32_t>(11);
    leave.append<uint32_t>(0);
    leave.append<uint32_t>(7);
    deliver(leave);
    // The message names user 11 and contains no 1, so the table has to look up for itself that bob
    // sits in seat 1.
    EXPECT_FALSE(table()->seatPanel(1)->root->isVisible());
    ASSERT_TRUE(engine::testing::tap(*table(), "menu/exit"));
    // Tapping "exit" only sends a request. The scene changes once the server reports that the
    // local user has left, which the next packet does.
    ASSERT_TRUE(waitSent(OP_CS_ROOM_EXIT));
    CPacket mine(OP_SC_ROOM_USER_LEAVE);
    mine.append<uint32_t>(kLocalId);
    mine.append<uint32_t>(0);
    mine.append<uint32_t>(0);
    deliver(mine);
    // Read through main_ and not through table(), because the Hold'em table has just been left.
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
}

// Follows one hand through the states 1, 2, 5, 7, 6, 7, 4, 9 and 10. The steps build on each
// other: money, pot and board in a later message only make sense after the earlier ones.
TEST_F(RoomHoldemTest, AWholeHandAsThePlayerSeesIt) {
    seatThree();
    startRound(0);
    EXPECT_EQ(table()->state(), 1);
    EXPECT_EQ(table()->bossSeat(), 7);
    EXPECT_TRUE(visible("table/dealer_mark"));
    EXPECT_FALSE(seat(kLocalSeat).m_Cover->isVisible()) << "seats in the round are uncovered";
    EXPECT_TRUE(visible("menu/show_card"));

    // The deal: from the dealer (7) round to 1 and 5; turn-ready after the last card lands.
    dealPockets();
    EXPECT_EQ(table()->state(), 2);
    EXPECT_FALSE(visible("my_card/card_0")) << "the cards are still flying";
    // The request tells the server that this client has finished the deal, so sending it while
    // cards are still flying would let the first turn start too early.
    EXPECT_TRUE(sentOf(OP_CS_ROOM_TURN_READY).empty());
    // Six cards leave 0.1 s apart, which makes 0.6 less one gap, plus 0.3 at the end: 0.8 s in
    // all.
    EXPECT_NEAR(table()->delay(), 6 * 0.1f - 0.1f + 0.3f, 1e-4);
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    std::optional<RoomTurnReady> ready = RoomTurnReady::read(sentOf(OP_CS_ROOM_TURN_READY)[0]);
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->gameNumber, 77);
    EXPECT_EQ(ready->seat, kLocalSeat);
    EXPECT_EQ(table()->state(), 5);
    EXPECT_EQ(widget<engine::ui::ImageView>("my_card/card_0")->getTextureName(),
              getCardPictureName(48));
    EXPECT_EQ(widget<engine::ui::ImageView>("my_card/card_1")->getTextureName(),
              getCardPictureName(49));
    EXPECT_TRUE(seat(7).m_FaceDown0->isVisible());
    EXPECT_FALSE(seat(7).m_FaceUp0->isVisible()) << "hidden cards stay face down";
    EXPECT_EQ(widget<engine::ui::Text>("bg_jokbo/jokbo")->getString(), "Ace One Pair");

    // Blinds, then the local turn with 200 to call on a bet of 200.
    deliver(bet(1, kHoldemSmallBlind, 7900, 100, 100, 100).packet());
    deliver(bet(7, kHoldemBigBlind, 5800, 200, 300, 200).packet());
    EXPECT_TRUE(seat(7).m_BetSign->getChildByName("big_blind")->isVisible());
    EXPECT_EQ(seat(7).m_BetMoney->getString(), "200");
    EXPECT_EQ(widget<engine::ui::Text>("table/bg_totalbet/total_betmoney")->getString(), "300");
    // State 7 follows from the bet alone, with no turn message before it.
    EXPECT_EQ(table()->state(), 7);
    EXPECT_GT(seat(7).m_Chips->getChildrenCount(), 0u) << "the bet lies in chips";

    deliver(turn(kLocalSeat).packet());
    EXPECT_EQ(table()->state(), 6);
    EXPECT_TRUE(visible("timer"));
    EXPECT_TRUE(visible("betting/Button_call"));
    EXPECT_FALSE(visible("betting/Button_check")) << "a bet to answer: call, not check";
    // The local seat has put in nothing, so the whole call level is owed: 200 - 0 = 200. The same
    // difference is sent as the amount of the call below.
    EXPECT_EQ(widget<engine::ui::Text>("betting/Button_call/money")->getString(), "200");
    // Twice the bet of 200. The call level plus one stake would give only 300, so the doubled bet
    // decides here.
    EXPECT_EQ(table()->minimumRaiseOffered(), 400);
    ASSERT_TRUE(engine::testing::tap(*table(), "betting/Button_call"));
    ASSERT_TRUE(waitSent(OP_CS_HOLDEM_BET));
    std::optional<HoldemBetRequest> call = HoldemBetRequest::read(sentOf(OP_CS_HOLDEM_BET)[0]);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->gameNumber, 77);
    EXPECT_EQ(call->seat, kLocalSeat);
    EXPECT_EQ(call->action, kHoldemCall);
    EXPECT_EQ(call->amount, 200);
    // The buttons go as soon as the request is sent, before the server confirms it; otherwise a
    // second tap could answer the same turn twice.
    EXPECT_FALSE(visible("betting/Button_fold")) << "one answer per turn";

    // The server's confirmation: 5,000 - 200 = 4,800 left, and the pot grows from 300 to 500.
    // Bob's fold below leaves the pot at 500, because the 100 of his blind stays in.
    deliver(bet(kLocalSeat, kHoldemCall, 4800, 200, 500, 200).packet());
    deliver(bet(1, kHoldemFold, 7900, 100, 500, 200).packet());
    EXPECT_TRUE(table()->isFolded(1));
    EXPECT_TRUE(seat(1).m_Cover->isVisible());
    EXPECT_FALSE(visible("timer")) << "a bet stops the clock";

    // The betting round ends: the bets go to the pot.
    deliver(HoldemBetRoundEnd{77}.packet());
    EXPECT_FALSE(seat(7).m_Betting->isVisible());
    // Long enough for the chips to fly from the seats to the pot. Until they arrive they can still
    // be children of the seats' chip nodes.
    run(1.5f);
    EXPECT_EQ(seat(7).m_Chips->getChildrenCount(), 0u);
    EXPECT_GT(widget("table/total_chips")->getChildrenCount(), 0u) << "the pot is drawn";
    // The next betting round starts from nothing, which is what makes "check" possible again.
    EXPECT_EQ(table()->betRound().highestBet, 0);

    // The flop: three cards fly one after the other, then the hand name counts them.
    HoldemDownCard flop;
    flop.gameNumber = 77;
    // Card 50 is a third ace, so the hand name must turn from a pair into a triple. Code 0 is a
    // real card, so it must not be mistaken for "no card".
    flop.cards = {50, 0, 4};
    deliver(flop.packet());
    EXPECT_EQ(table()->state(), 4);
    // 3 * 0.55 + 0.5 - 0.1 + 0.3 = 2.35 s for three cards, much slower than the pocket deal.
    EXPECT_NEAR(table()->delay(), 3 * 0.55f + 0.5f - 0.1f + 0.3f, 1e-4);
    ASSERT_TRUE(pumpUntil([&] { return visible("table/community_card/card_2"); }, 300));
    EXPECT_EQ(widget<engine::ui::ImageView>("table/community_card/card_1")->getTextureName(),
              getCardPictureName(0));
    EXPECT_EQ(widget<engine::ui::Text>("bg_jokbo/jokbo")->getString(), "Ace Triple");

    // Showdown and result: ann wins 500 from the pot.
    HoldemShowdown showdown;
    // Ann's cards were kNoCard until now. This message is what supplies their codes, so a picture
    // for card 44 proves that the pockets were stored anew.
    showdown.pockets = {{kLocalSeat, 48, 49}, {7, 44, 45}};
    deliver(showdown.packet());
    run(2.0f);
    EXPECT_TRUE(seat(7).m_FaceUp0->isVisible());
    EXPECT_EQ(seat(7).m_FaceUp0->getTextureName(), getCardPictureName(44));
    EXPECT_TRUE(seat(7).m_BgJokbo->isVisible());

    HoldemResult result;
    result.gameNumber = 77;
    result.bossSeat = 1;
    HoldemWinnerRecord winner;
    // Seat, name, money after the result and income. Ann had 5,800 left and wins the pot of 200 +
    // 200 + 100 = 500, which makes 6,300.
    winner.record = {
        7,
        "ann",
        6300,
        500,
    };
    result.winners = {winner};
    result.losers = {{kLocalSeat, "me", 4800, 200}, {1, "bob", 7900, 100}};
    deliver(result.packet());
    EXPECT_EQ(table()->state(), 9);
    EXPECT_TRUE(table()->isWinner(7));
    EXPECT_TRUE(seat(7).m_BgIncome->isVisible());
    EXPECT_EQ(seat(7).m_Income->getString(), "500");
    EXPECT_TRUE(seat(7).m_NodeWin->isVisible());
    EXPECT_EQ(table()->seatPanel(7)->m_UserMoney->getString(), "6K");
    // The label shortens both 6,000 and 6,300 to "6K", so it cannot show whether the money
    // changed. The exact amount is read from the seat's record.
    EXPECT_EQ(table()->seatRecord(7)->money, 6300);
    EXPECT_FALSE(visible("menu/show_card"))
        << "a player who lost at the showdown has nothing to show";
    const std::string dashes(56, '-');
    // The result adds a line of dashes, one line for each winner and loser, and dashes again: five
    // lines for three players. Counting from the end skips whatever the chat held before.
    const std::vector<std::string> summary(chat()->lines.end() - 5, chat()->lines.end());
    EXPECT_EQ(summary,
              (std::vector<std::string>{dashes, "ann: 500", "me: 200", "bob: 100", dashes}));
    // Counted from the end again: the fourth from last is ann's line and the third from last the
    // first loser's, so winners and losers must differ in colour.
    EXPECT_EQ(chat()->colours[chat()->colours.size() - 4], (engine::Color3B{118, 209, 192}));
    EXPECT_EQ(chat()->colours[chat()->colours.size() - 3], (engine::Color3B{213, 168, 85}));
    run(2.0f);
    EXPECT_EQ(widget("table/total_chips")->getChildrenCount(), 0u) << "the pot went to ann";

    // The end of the round has to clear cards, board and participation, or the next hand would
    // begin with the remains of this one.
    deliver(RoomEndRound{}.packet());
    EXPECT_EQ(table()->state(), 10);
    EXPECT_FALSE(seat(7).m_FaceUp0->isVisible());
    EXPECT_FALSE(visible("table/community_card/card_0"));
    EXPECT_FALSE(table()->isInRound(7));
    EXPECT_TRUE(table()->communityCards().empty());
}

// The big blind whom everyone has only called owes nothing: the table offers check, not a call
// of nothing (which the server refuses).
TEST_F(RoomHoldemTest, TheBigBlindWhomEveryoneCalledMayCheck) {
    seatThree();
    startRound(0);
    dealPockets();
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    deliver(bet(1, kHoldemSmallBlind, 7900, 100, 100, 100).packet());
    deliver(bet(kLocalSeat, kHoldemBigBlind, 9800, 200, 300, 200).packet());
    deliver(bet(7, kHoldemCall, 5800, 200, 500, 200).packet());
    deliver(bet(1, kHoldemCall, 7800, 200, 600, 200).packet());
    // All three seats now stand at 200. The local player owes 200 - 200 = 0 although there is a
    // bet on the table, so the choice must depend on what is owed and not on whether anyone has
    // bet.
    deliver(turn(kLocalSeat).packet());
    EXPECT_TRUE(visible("betting/Button_check"));
    EXPECT_FALSE(visible("betting/Button_call")) << "nothing to call";
    ASSERT_TRUE(engine::testing::tap(*table(), "betting/Button_check"));
    ASSERT_TRUE(waitSent(OP_CS_HOLDEM_BET));
    std::optional<HoldemBetRequest> check = HoldemBetRequest::read(sentOf(OP_CS_HOLDEM_BET)[0]);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->action, kHoldemCheck);
    EXPECT_EQ(check->amount, 0);
}

// The small blind owes half a blind before the flop, though nobody has bet: his reserve
// offers "call" instead of "check", and "check / fold" folds (the dealer refuses a check).
TEST_F(RoomHoldemTest, TheSmallBlindsReserveKnowsTheBlindIsOwed) {
    seatThree();
    // The local seat has 50 in and the call level is 100, so both calls must send 50, the
    // difference, and not 100. A fold carries no amount.
    const struct {
        const char* box;
        int32_t action;
        int64_t amount;
    } cases[] = {{"reserve_bet/check_fold", kHoldemFold, 0},
                 {"reserve_bet/call_any", kHoldemCall, 50},
                 {"reserve_bet/call", kHoldemCall, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        startRound(0);
        dealPockets();
        ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
        // Clears the earlier bets, so that index 0 below is this case's request and not the one of
        // the case before. The wait comes first, so that the turn-ready of this round is already
        // in and is cleared too.
        forgetSent();
        deliver(bet(kLocalSeat, kHoldemSmallBlind, 4950, 50, 50, 50).packet());
        deliver(bet(7, kHoldemBigBlind, 5900, 100, 150, 100).packet());
        // The reserve boxes appear while another player is on turn, so bob's turn has to come
        // before the tap.
        deliver(turn(1).packet());
        EXPECT_FALSE(visible("reserve_bet/check")) << "the blind is owed: nothing to check";
        EXPECT_TRUE(visible("reserve_bet/call"));
        ASSERT_TRUE(engine::testing::tap(*table(), c.box));
        deliver(bet(1, kHoldemCall, 7900, 100, 250, 100).packet());
        // No button is tapped after this: the ticked box alone must answer the turn.
        deliver(turn(kLocalSeat).packet());
        ASSERT_TRUE(waitSent(OP_CS_HOLDEM_BET));
        const auto sent = HoldemBetRequest::read(sentOf(OP_CS_HOLDEM_BET)[0]);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->action, c.action);
        EXPECT_EQ(sent->amount, c.amount);
        // Each case plays a round of its own. Without this, bets and ticks of one case could reach
        // into the next.
        deliver(RoomEndRound{}.packet());
    }
}

// A big blind short of a blind (30 of 100) leaves the highest bet at the small blind's 50: the
// dealer's minimum raise is to 150 (the call level and a whole blind), not to twice 50.
TEST_F(RoomHoldemTest, TheMinimumRaiseOverAShortBigBlindIsTheDealers) {
    seatThree();
    startRound(0);
    dealPockets();
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    forgetSent();
    deliver(bet(1, kHoldemSmallBlind, 7950, 50, 50, 50).packet());
    // Ann is all-in with 30. The pot becomes 80, but the call level stays at the 50 of the small
    // blind.
    deliver(bet(7, kHoldemBigBlind, 0, 30, 80, 50).packet());
    deliver(turn(kLocalSeat).packet());
    // 50 + 100 = 150. Doubling the highest bet would give 100, which the server would not accept
    // as a raise.
    EXPECT_EQ(table()->minimumRaiseOffered(), 150);
    ASSERT_TRUE(engine::testing::tap(*table(), "betting/Button_raise"));
    ASSERT_TRUE(waitSent(OP_CS_HOLDEM_BET));
    const auto raise = HoldemBetRequest::read(sentOf(OP_CS_HOLDEM_BET)[0]);
    ASSERT_TRUE(raise);
    EXPECT_EQ(raise->action, kHoldemRaise);
    EXPECT_EQ(raise->amount, 150);
}

TEST_F(RoomHoldemTest, TheRaiseSliderKeysAndAllIn) {
    seatThree();
    startRound();
    // The table reads the stake from the room when it works out a turn, so it can be changed after
    // the round has begun, as long as that happens before the turn message.
    main_->m_Room.stakeMoney = 1000;
    // Someone bet 1,000; the local seat has 10,000 and has put in nothing.
    deliver(userList({{kLocalSeat, kLocalId, "me", 10000}}));
    deliver(bet(7, kHoldemRaise, 5000, 1000, 1000, 1000).packet());
    deliver(turn(kLocalSeat).packet());
    ASSERT_TRUE(visible("betting/Button_raise"));
    // Doubling the bet and adding a stake to the call level agree here: 2 * 1,000 = 1,000 + 1,000
    // = 2,000.
    EXPECT_EQ(table()->minimumRaiseOffered(), 2000);
    EXPECT_EQ(widget<engine::ui::Text>("bg_slider/bg_amount/amount")->getString(), "2,000");
    EXPECT_EQ(widget<engine::ui::Text>("bg_slider/all_in/allin_money")->getString(), "10K");

    // Dragging the ball right raises in whole stakes.
    auto slider = widget<engine::ui::Slider>("bg_slider/Slider_raise");
    ASSERT_TRUE(engine::testing::drag(*table(), "bg_slider/Slider_raise", {90, 0}));
    // Makes sure that the drag really moved the slider. At 0 the amount would be the minimum of
    // 2,000, which is a multiple of 1,000 anyway.
    ASSERT_GT(slider->getPercent(), 0);
    EXPECT_EQ(table()->raiseAmount() % 1000, 0) << table()->raiseAmount();
    EXPECT_GT(table()->raiseAmount(), 2000);

    // Setting the percentage from code does not run the table's handler, so the handler is called
    // by hand. This brings the amount back to the minimum of 2,000 before the keys are tried.
    slider->setPercent(0);
    table()->On_SliderEvent();
    ASSERT_TRUE(engine::testing::tap(*table(), "bg_slider/plus_money"));
    EXPECT_EQ(table()->raiseAmount(), 3000);
    EXPECT_EQ(widget<engine::ui::Text>("bg_slider/bg_amount/amount")->getString(), "3K");
    ASSERT_TRUE(engine::testing::tap(*table(), "bg_slider/minus_money"));
    // The first tap goes from 3,000 to 2,000. This second one would reach 1,000 and has to stop at
    // the minimum.
    ASSERT_TRUE(engine::testing::tap(*table(), "bg_slider/minus_money"));
    EXPECT_EQ(table()->raiseAmount(), 2000) << "never below the minimum raise";
    ASSERT_TRUE(engine::testing::tap(*table(), "bg_slider/all_in"));
    EXPECT_EQ(table()->raiseAmount(), 10000);
    ASSERT_TRUE(engine::testing::tap(*table(), "bg_slider/plus_money"));
    EXPECT_EQ(table()->raiseAmount(), 10000) << "never above the money";

    ASSERT_TRUE(engine::testing::tap(*table(), "betting/Button_raise"));
    ASSERT_TRUE(waitSent(OP_CS_HOLDEM_BET));
    std::optional<HoldemBetRequest> raise = HoldemBetRequest::read(sentOf(OP_CS_HOLDEM_BET)[0]);
    ASSERT_TRUE(raise);
    // Even with the whole stack of 10,000 the "raise" button sends a raise, not an all-in action.
    // The amount alone tells the server that the player is all-in.
    EXPECT_EQ(raise->action, kHoldemRaise);
    EXPECT_EQ(raise->amount, 10000);
}

TEST_F(RoomHoldemTest, AShortStackCanOnlyGoAllIn) {
    seatThree();
    startRound();
    // 1,500 covers the call of 1,000 but not the minimum raise of 2,000. The one raise left is the
    // whole stack, so the slider stands at its end and cannot be moved.
    deliver(userList({{kLocalSeat, kLocalId, "me", 1500}}));
    deliver(bet(7, kHoldemRaise, 5000, 1000, 1000, 1000).packet());
    main_->m_Room.stakeMoney = 0;  // a room without a stake must not divide by it
    deliver(turn(kLocalSeat).packet());
    auto slider = widget<engine::ui::Slider>("bg_slider/Slider_raise");
    EXPECT_EQ(slider->getPercent(), 100);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(widget<engine::ui::Button>("bg_slider/plus_money")->isEnabled());
    EXPECT_EQ(table()->raiseAmount(), 1500);
    EXPECT_EQ(widget<engine::ui::Text>("betting/Button_call/money")->getString(), "1K");
    // The handler may still be called while the slider is locked. It must keep the whole stack as
    // the amount and not compute a new one from a stake of 0.
    table()->On_SliderEvent();
    EXPECT_EQ(table()->raiseAmount(), 1500);
}

TEST_F(RoomHoldemTest, TheTurnAnswersItselfWhenItMust) {
    seatThree();
    startRound();
    struct Case {
        const char* what;
        int64_t money;
        const char* box;  // ticked before the turn; null: none
        int strongest;    // a raise before the turn when 2
        int action;       // sent without a button
    };
    // Nobody with an empty stack can bet, so the first case is answered with no box ticked. The
    // others tick one box and differ in whether a raise came before the turn: "call any" checks
    // when nothing is owed and calls when something is.
    const Case cases[] = {
        {"no money left: check", 0, nullptr, 0, kHoldemCheck},
        {"call any with nobody betting: check", 4000, "reserve_bet/call_any", 0, kHoldemCheck},
        {"call any after a raise: call", 4000, "reserve_bet/call_any", 2, kHoldemCall},
        {"check/fold after a raise: fold", 4000, "reserve_bet/check_fold", 2, kHoldemFold},
        {"fold", 4000, "reserve_bet/fold", 0, kHoldemFold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the betting round left by the case before, so that its raise no longer counts.
        // Otherwise "nobody betting" would hold for the first cases only.
        deliver(HoldemBetRoundEnd{77}.packet());
        deliver(userList({{kLocalSeat, kLocalId, "me", c.money}}));
        if (c.strongest == 2) {
            deliver(bet(7, kHoldemRaise, 5000, 400, 400, 400).packet());
        }
        // Comes after the raise and before the turn, so that index 0 below can only be the answer
        // to this case's turn.
        forgetSent();
        if (c.box != nullptr) {
            deliver(turn(7).packet());
            ASSERT_TRUE(engine::testing::tap(*table(), c.box)) << "the boxes show at others' turns";
        }
        deliver(turn(kLocalSeat).packet());
        ASSERT_TRUE(waitSent(OP_CS_HOLDEM_BET));
        std::optional<HoldemBetRequest> sent = HoldemBetRequest::read(sentOf(OP_CS_HOLDEM_BET)[0]);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->action, c.action);
        EXPECT_FALSE(visible("betting/Button_fold")) << "no buttons for an answered turn";
        EXPECT_FALSE(visible("reserve_bet/fold"));
    }

    // "check" ticked, then someone raises: the box goes and the buttons come instead.
    deliver(HoldemBetRoundEnd{77}.packet());
    deliver(userList({{kLocalSeat, kLocalId, "me", 4000}}));
    deliver(turn(7).packet());
    ASSERT_TRUE(engine::testing::tap(*table(), "reserve_bet/check"));
    deliver(bet(7, kHoldemRaise, 5000, 400, 400, 400).packet());
    forgetSent();
    deliver(turn(kLocalSeat).packet());
    EXPECT_TRUE(visible("betting/Button_fold"));
    settle();
    // The tick was meant for a free check. Once 400 is owed it must neither check nor turn into a
    // call, so the player gets the buttons and nothing is sent.
    EXPECT_TRUE(sentOf(OP_CS_HOLDEM_BET).empty());
}

TEST_F(RoomHoldemTest, ReserveBoxesAreOneAtATime) {
    seatThree();
    startRound();
    deliver(turn(7).packet());
    EXPECT_TRUE(visible("reserve_bet/check")) << "nobody has bet: check";
    EXPECT_FALSE(visible("reserve_bet/call"));
    ASSERT_TRUE(engine::testing::tap(*table(), "reserve_bet/fold"));
    // Ticking a second box has to clear the first, since a turn can have only one prepared answer.
    ASSERT_TRUE(engine::testing::tap(*table(), "reserve_bet/call_any"));
    EXPECT_FALSE(widget<engine::ui::CheckBox>("reserve_bet/fold")->isSelected());
    EXPECT_TRUE(widget<engine::ui::CheckBox>("reserve_bet/call_any")->isSelected());
    deliver(bet(7, kHoldemRaise, 5000, 400, 400, 400).packet());
    // The boxes on offer are checked after a new turn message: with 400 now owed, "call" takes the
    // place of "check".
    deliver(turn(1).packet());
    EXPECT_TRUE(visible("reserve_bet/call")) << "after a bet: call instead of check";
    EXPECT_FALSE(visible("reserve_bet/check"));
}

TEST_F(RoomHoldemTest, AnAllInShowsAsAllInWhateverTheServerCalledIt) {
    seatThree();
    startRound();
    engine::Audio::instance().clearForTesting();
    // The server names this a call, yet ann has 0 money left after it. That alone must make the
    // table show and announce an all-in.
    deliver(bet(7, kHoldemCall, 0, 6000, 6000, 6000).packet());
    EXPECT_TRUE(seat(7).m_BetSign->getChildByName("all_in")->isVisible());
    EXPECT_FALSE(seat(7).m_BetSign->getChildByName("call")->isVisible());
    std::vector<std::string> played;
    for (const auto& call : engine::Audio::instance().calls()) {
        if (call.name == "playEffect") {
            played.push_back(call.path);
        }
    }
    // Two sounds are expected, the chips and the voice. The log was cleared before the bet, so
    // neither can stem from the start of the round.
    EXPECT_NE(std::find(played.begin(), played.end(), "Sound/Bet.wav"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "Sound/man/m_allin.wav"), played.end());
}

TEST_F(RoomHoldemTest, ASnapshotShowsTheHandInProgress) {
    seatThree();
    HoldemTableState snapshot;
    snapshot.pot = 1200;
    snapshot.eventCount = 8;
    snapshot.eventTarget = 10;
    // Each entry holds seat, bet in this round, folded, and two cards. Bob has folded, the local
    // player's cards are known, and ann's are hidden, so the snapshot covers the three kinds of
    // seat that a table can show.
    snapshot.seats = {{1, 0, true, kNoCard, kNoCard},
                      {kLocalSeat, 200, false, 48, 49},
                      {7, 400, false, kNoCard, kNoCard}};
    snapshot.community = {50, 0, 4};
    snapshot.remainingSeconds = 4.0f;
    snapshot.phase = kPhaseBetting;
    snapshot.turnSeat = 7;
    deliver(snapshot.packet());

    EXPECT_EQ(table()->state(), 7);
    EXPECT_EQ(table()->turnSeat(), 7);
    // The pot of 1,200 is shortened to "1K" on the label.
    EXPECT_EQ(widget<engine::ui::Text>("table/bg_totalbet/total_betmoney")->getString(), "1K");
    EXPECT_GT(widget("table/total_chips")->getChildrenCount(), 0u);
    EXPECT_TRUE(visible("table/community_card/card_2"));
    EXPECT_FALSE(visible("table/community_card/card_3"));
    EXPECT_TRUE(visible("my_card/card_0"));
    EXPECT_TRUE(seat(7).m_FaceDown1->isVisible());
    EXPECT_TRUE(seat(1).m_Cover->isVisible()) << "bob folded";
    EXPECT_TRUE(table()->isFolded(1));
    // The bets in front of the seats come from the snapshot too. Without them the amount to call
    // would be wrong at the next turn.
    EXPECT_EQ(table()->seatBet(7), 400);
    EXPECT_EQ(widget<engine::ui::Text>("bg_jokbo/jokbo")->getString(), "Ace Triple");
    auto timer = widget<engine::ProgressTimer>("timer");
    EXPECT_TRUE(timer->isVisible());
    // The clock starts where the hand is (4 %, not empty and not full); the delivery itself
    // may run a few frames more on a busy machine, each moving the clock on.
    EXPECT_GE(timer->getPercentage(), 3.0f) << "the clock starts where the hand is";
    EXPECT_LT(timer->getPercentage(), 10.0f) << "the clock starts where the hand is";
    // A little longer than the 4 s that were left, so the clock must have reached its end and
    // stopped there.
    run(4.1f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100.0f);
    // Two rounds to the award event: its count-down shows 2.
    EXPECT_TRUE(visible("table/bg_event_countdown"));
    EXPECT_TRUE(widget("table/bg_event_countdown")->getChildByTag(2)->isVisible());
    EXPECT_FALSE(widget("table/bg_event_countdown")->getChildByTag(3)->isVisible());
}

TEST_F(RoomHoldemTest, ASnapshotsClockIgnoresTimesNoPhaseHas) {
    seatThree();
    struct Case {
        const char* what;
        float remaining;
        float percent;
    };
    // No time left: the clock shows its end; too much: the longest a phase lasts.
    for (const Case& c : {Case{"not a number", std::nanf(""), 100}, Case{"infinite", INFINITY, 100},
                          Case{"negative", -3, 100}, Case{"a day", 86400, 60}}) {
        SCOPED_TRACE(c.what);
        HoldemTableState snapshot;
        snapshot.seats = {{kLocalSeat, 0, false, 48, 49}, {7, 0, false, kNoCard, kNoCard}};
        snapshot.remainingSeconds = c.remaining;
        snapshot.phase = kPhaseBetting;
        snapshot.turnSeat = 7;
        deliver(snapshot.packet());
        // The tolerance of 2 allows for the frames that pass while the packet is delivered.
        EXPECT_NEAR(widget<engine::ProgressTimer>("timer")->getPercentage(), c.percent, 2);
        // A time that is not a number would stay one through each subtraction and compare false
        // with everything, so a step waiting for it would never become due.
        EXPECT_TRUE(std::isfinite(table()->delay()));
        EXPECT_LE(table()->delay(), 60);
        deliver(RoomEndRound{}.packet());
    }
}

TEST_F(RoomHoldemTest, JoiningDuringTheDealShowsWhatWasDealtAndFliesTheRest) {
    seatThree();
    main_->m_Room.seatNumber = kLocalSeat;
    HoldemTableState snapshot;
    snapshot.seats = {{1, 0, false, kNoCard, kNoCard},
                      {kLocalSeat, 0, false, 48, 49},
                      {7, 0, false, kNoCard, kNoCard}};
    // The whole deal of three players takes 0.8 s; 0.3 s are left.
    snapshot.remainingSeconds = 0.3f;
    snapshot.phase = kPhaseDealing;
    deliver(snapshot.packet());
    EXPECT_EQ(table()->state(), 2);
    EXPECT_TRUE(seat(1).m_FaceDown0->isVisible()) << "dealt before the player sat down";
    // A player who joins during the deal still has to report turn-ready after the remaining 0.3 s,
    // just like one who saw it from the start.
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    EXPECT_TRUE(visible("my_card/card_1"));
}

// Malformed messages: each is dropped whole and the table stays as it was.
TEST_F(RoomHoldemTest, MalformedMessagesLeaveTheTableIntact) {
    seatThree();
    startRound(300);
    dealPockets();
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));

    // Puts the words into the packet as they are, so that counts, seats and cards outside their
    // range reach the table.
    auto ofWords = [](const std::vector<int32_t>& words, uint16_t opcode) {
        CPacket p(opcode);
        for (int32_t w : words) {
            p.append<int32_t>(w);
        }
        return p;
    };
    // Complete in length and wrong only in its seat, one past the last seat 8. It tests the range
    // check alone, while shortBet below has a valid seat and tests the length.
    CPacket outsideBet(OP_SC_HOLDEM_BET);
    outsideBet.append<int32_t>(77);
    outsideBet.append<int32_t>(9);
    outsideBet.append<int32_t>(kHoldemRaise);
    for (int i = 0; i < 4; ++i) {
        outsideBet.append<int64_t>(99999);
    }
    outsideBet.append<int32_t>(0);

    // Announces ten winners and then ends. The count must be checked against the nine seats before
    // anything is stored for it.
    CPacket tooManyWinners(OP_SC_ROOM_RESULT);
    tooManyWinners.append<int32_t>(77);
    tooManyWinners.append<bool>(true);
    tooManyWinners.append<int32_t>(0);
    tooManyWinners.append<int32_t>(10);

    CPacket snapshotTooManySeats(OP_SC_ROOM_TABLE_STATE);
    snapshotTooManySeats.append<int64_t>(99999);
    snapshotTooManySeats.append<int32_t>(0);
    snapshotTooManySeats.append<int32_t>(10);

    CPacket shortBet(OP_SC_HOLDEM_BET);
    shortBet.append<int32_t>(77);
    shortBet.append<int32_t>(1);

    struct Case {
        const char* what;
        CPacket packet;
    };
    // In the word lists the first word is the game number, except for the showdown and the shown
    // card, which begin with a seat. Each packet has one thing wrong, so a failure points to one
    // missing check.
    const Case cases[] = {
        {"a bet for seat 9", outsideBet},
        {"a bet cut short", shortBet},
        {"a deal with card 53", ofWords({77, 1, 53, 2}, OP_SC_ROOM_DEAL_CARD)},
        {"a deal for seat -1", ofWords({77, -1, 3, 2}, OP_SC_ROOM_DEAL_CARD)},
        {"a board of six cards", ofWords({77, 6, 1, 2, 3, 5, 6, 7}, OP_SC_ROOM_DOWN_CARD)},
        {"a board card 52", ofWords({77, 1, 52}, OP_SC_ROOM_DOWN_CARD)},
        {"a negative board count", ofWords({77, -1}, OP_SC_ROOM_DOWN_CARD)},
        {"ten winners", tooManyWinners},
        {"a snapshot of ten seats", snapshotTooManySeats},
        {"a turn for seat 12", ofWords({77, 7, 12}, OP_SC_HOLDEM_TURN)},
        {"a showdown with card 60", ofWords({1, 60, 2}, OP_SC_HOLDEM_SHOWDOWN)},
        {"a shown card for seat 9", ofWords({9, 1, 2}, OP_SC_HOLDEM_SHOW_CARD)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        deliver(c.packet);
        // The same state is compared after each packet, so a message that was partly applied
        // before being dropped would be found here.
        EXPECT_EQ(table()->pot(), 300);
        EXPECT_EQ(table()->state(), 5);
        EXPECT_EQ(table()->pocketCards(1), (std::array<int32_t, 2>{kNoCard, kNoCard}));
        EXPECT_EQ(table()->pocketCards(kLocalSeat), (std::array<int32_t, 2>{48, 49}));
        EXPECT_TRUE(table()->communityCards().empty());
        EXPECT_TRUE(table()->results().empty());
        EXPECT_EQ(table()->turnSeat(), -1);
    }

    // A board that would overfill the five places is dropped as a whole.
    HoldemDownCard flop;
    flop.gameNumber = 77;
    flop.cards = {1, 2, 3};
    deliver(flop.packet());
    // Three cards lie there already and 3 + 3 = 6 does not fit into five places. Taking the first
    // two of the three would also be wrong, hence the expected size of 3.
    deliver(flop.packet());
    EXPECT_EQ(table()->communityCards().size(), 3u);
    // The table still plays on.
    deliver(turn(kLocalSeat).packet());
    EXPECT_TRUE(visible("betting/Button_fold"));
}

TEST_F(RoomHoldemTest, ABetNewsEndsTheLocalTurnEvenWhenItIsMalformed) {
    seatThree();
    startRound();
    deliver(turn(kLocalSeat).packet());
    ASSERT_TRUE(visible("betting/Button_fold"));
    CPacket cut(OP_SC_HOLDEM_BET);
    cut.append<int32_t>(77);
    deliver(cut);
    EXPECT_FALSE(visible("betting/Button_fold"));
    // The tap helper reports failure because the button is hidden, so a late answer cannot be
    // sent.
    EXPECT_FALSE(engine::testing::tap(*table(), "betting/Button_fold"));
}

TEST_F(RoomHoldemTest, ThePotIsSharedChipByChipBetweenTheWinners) {
    seatThree();
    startRound();
    // Seven chips on the pot; seats 1 and 7 win: in seat order seat 1 (top right of the table)
    // takes chips 0, 2, 4, 6 and seat 7 (left) chips 1, 3, 5.
    auto pot = widget("table/total_chips");
    // Called directly, so that the number of chips is known and does not depend on a course of
    // bets.
    table()->ConvertBetToChip(70, *pot, true, false, false);
    ASSERT_EQ(pot->getChildrenCount(), 7u);
    // A copy of the list, whose shared pointers keep the chips alive. They can still be examined
    // after they have left the pot.
    const std::vector<std::shared_ptr<engine::Node>> chips = pot->getChildren();
    std::vector<engine::Vec2> from;
    from.reserve(chips.size());
    for (const auto& chip : chips) {
        from.push_back(chip->getPosition());
    }
    HoldemResult result;
    result.gameNumber = 77;
    HoldemWinnerRecord first, second;
    first.record = {1, "bob", 8100, 35};
    second.record = {7, "ann", 6100, 35};
    // Seat 7 is listed before seat 1 on purpose for the check below: chip 0 must go to seat 1,
    // which proves that the table sorts by seat and does not follow the order of the message.
    result.winners = {second, first};
    result.losers = {{kLocalSeat, "me", 4930, 70}};
    deliver(result.packet());
    ASSERT_TRUE(
        pumpUntil([&] { return std::abs(chips[0]->getPositionX() - from[0].x) > 20; }, 300));
    for (size_t j = 0; j < chips.size(); ++j) {
        SCOPED_TRACE(j);
        const engine::Vec2 step = chips[j]->getPosition() - from[j];
        if (j % 2 == 0) {
            EXPECT_GT(step.x, 0) << "towards seat 1";
            EXPECT_GT(step.y, 0);
        } else {
            EXPECT_LT(step.x, 0) << "towards seat 7";
            EXPECT_LT(step.y, 0);
        }
    }
    run(1.0f);
    EXPECT_EQ(pot->getChildrenCount(), 0u);
}

TEST_F(RoomHoldemTest, AFoldedPlayerMayShowTheCardsAfterTheResult) {
    seatThree();
    startRound();
    dealPockets();
    ASSERT_TRUE(waitSent(OP_CS_ROOM_TURN_READY));
    deliver(bet(kLocalSeat, kHoldemFold, 5000, 0, 0, 0).packet());
    // Ticking the box before the result only notes the wish. The request may go out once the
    // result is shown, so nothing must be sent yet.
    ASSERT_TRUE(engine::testing::tap(*table(), "menu/show_card"));
    settle();
    EXPECT_TRUE(sentOf(OP_CS_HOLDEM_SHOW_CARD).empty()) << "only once the result is shown";

    HoldemResult result;
    result.gameNumber = 77;
    result.showResult = true;
    HoldemWinnerRecord winner;
    winner.record = {7, "ann", 6100, 100};
    result.winners = {winner};
    result.losers = {{1, "bob", 7900, 100}};
    deliver(result.packet());
    EXPECT_TRUE(visible("menu/show_card")) << "a folded player keeps the box";
    // The tick made earlier is carried out by the result itself, with no second tap.
    ASSERT_TRUE(waitSent(OP_CS_HOLDEM_SHOW_CARD)) << "ticked before: sent at the result";
    std::optional<HoldemShowCardRequest> request =
        HoldemShowCardRequest::read(sentOf(OP_CS_HOLDEM_SHOW_CARD)[0]);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->seat, kLocalSeat);
    EXPECT_FALSE(widget<engine::ui::CheckBox>("menu/show_card")->isEnabled()) << "used up";

    // Another player's shown cards turn up while the result is on...
    HoldemShowCard shown;
    shown.pocket = {1, 40, 41};
    deliver(shown.packet());
    EXPECT_TRUE(seat(1).m_FaceUp1->isVisible());
    EXPECT_EQ(seat(1).m_FaceUp1->getTextureName(), getCardPictureName(41));
    // ...and after the round's end they are kept but not shown.
    deliver(RoomEndRound{}.packet());
    shown.pocket = {7, 30, 31};
    deliver(shown.packet());
    // The codes are stored although the round is over, but the face-up images stay hidden, so that
    // the cleared table does not fill with cards again.
    EXPECT_EQ(table()->pocketCards(7), (std::array<int32_t, 2>{30, 31}));
    EXPECT_FALSE(seat(7).m_FaceUp0->isVisible());
}

// ---- the jackpot, the award event and the reel game ------------------------------------------

// The digits and separators a digit row shows.
struct RowShown {
    int digits = 0;
    int separators = 0;
    std::string first;  // the ones digit's picture
};
// Counts what a player would see: hidden children are skipped, and the rest are sorted by name. A
// name that starts with "num_" is a digit; anything else counts as a separator.
RowShown rowShown(const engine::Node& row) {
    RowShown shown;
    for (const auto& child : row.getChildren()) {
        if (!child->isVisible()) {
            continue;
        }
        const bool digit = child->getName().rfind("num_", 0) == 0;
        (digit ? shown.digits : shown.separators) += 1;
    }
    // num_0 is the rightmost digit. `first` stays empty when the row has no such child or when it
    // is not an image.
    if (auto ones = std::dynamic_pointer_cast<engine::ui::ImageView>(row.getChildByName("num_0"))) {
        shown.first = ones->getTextureName();
    }
    return shown;
}

// Lists the effects in the order played since the log was last cleared, so a test that wants to
// tie a sound to one message has to clear the log before it.
std::vector<std::string> effectsPlayed() {
    std::vector<std::string> played;
    for (const auto& call : engine::Audio::instance().calls()) {
        if (call.name == "playEffect") {
            played.push_back(call.path);
        }
    }
    return played;
}

bool played(const std::string& sound) {
    const auto all = effectsPlayed();
    return std::find(all.begin(), all.end(), sound) != all.end();
}

// All winners get the same money and income, and there are no losers. The order of the seats is
// kept as given, and it decides nothing about the amounts.
HoldemResult resultWithWinners(const std::vector<int32_t>& seats) {
    HoldemResult result;
    result.gameNumber = 77;
    result.showResult = true;
    for (int32_t s : seats) {
        HoldemWinnerRecord winner;
        winner.record = {s, "w", 9000, 1000};
        result.winners.push_back(winner);
    }
    return result;
}

// The table's own animations: the all-in loops until the betting round ends and then plays
// out, the showdown banner plays once and hides itself, a winner's effect plays once.
TEST_F(RoomHoldemTest, TheAllInShowdownAndWinAnimationsPlayAndStop) {
    seatThree();
    startRound();
    deliver(bet(7, kHoldemAllIn, 0, 6000, 6000, 6000).packet());
    // A reference to the pointer in the seat's record, so the later checks look at whatever
    // animation the record holds at that time.
    const auto& allIn = table()->seatRecord(7)->allInAnimation;
    ASSERT_NE(allIn, nullptr);
    EXPECT_TRUE(allIn->isPlaying());
    EXPECT_TRUE(allIn->isLooping());
    deliver(HoldemBetRoundEnd{77}.packet());
    EXPECT_FALSE(allIn->isLooping()) << "it plays to its end once more";
    run(2.0f);
    EXPECT_FALSE(allIn->isPlaying());

    HoldemShowdown showdown;
    showdown.pockets = {{1, 44, 40}, {kLocalSeat, 48, 49}, {7, 28, 24}};
    deliver(showdown.packet());
    const auto& banner = table()->showdownAnimation();
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->isPlaying());
    EXPECT_TRUE(visible("table/Ani_Showdown"));
    // Long enough for the banner to reach its last frame, where it hides itself; no message asks
    // it to.
    run(2.5f);
    EXPECT_FALSE(visible("table/Ani_Showdown")) << "the banner hides at its last frame";

    deliver(resultWithWinners({7}).packet());
    const auto& win = table()->seatRecord(7)->winAnimation;
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isPlaying());
    EXPECT_FALSE(win->isLooping());
    EXPECT_TRUE(seat(7).m_NodeWin->isVisible());
    // Ends the round while the win animation is still running, which shows that the end of a round
    // stops it instead of waiting for it.
    deliver(RoomEndRound{}.packet());
    EXPECT_FALSE(win->isPlaying());
    EXPECT_FALSE(seat(7).m_NodeWin->isVisible());
}

TEST_F(RoomHoldemTest, TheJackpotCounterAndAJackpotPrizeAtTheWinnersSeat) {
    seatThree();
    // 1,234,567 has seven digits, two separators and a 7 in the ones place, which are the three
    // values checked below.
    main_->m_GameValues[kGameHoldem] = 1'234'567;
    run(2.1f);  // the counter redraws every two seconds
    const RowShown counter = rowShown(*widget("totalJackpotMoney"));
    EXPECT_EQ(counter.digits, 7);
    EXPECT_EQ(counter.separators, 2);
    EXPECT_EQ(counter.first, "Common/Jackpot/jackpot_7.png");

    startRound();
    RoomJackpotWin win;
    win.userId = 17;
    win.nickname = "ann";
    win.prize = 1'234'567;
    // Ann's 6,000 plus the prize of 1,234,567. The message carries the new total, so the table
    // shows it and does not add the prize itself.
    win.money = 1'240'567;
    deliver(win.packet());
    const HoldemSeatWidgets& ann = seat(7);
    EXPECT_TRUE(ann.m_JackpotPrize->isVisible());
    EXPECT_EQ(table()->seatPanel(7)->m_UserMoney->getString(), toChipString(1'240'567));
    std::shared_ptr<engine::Node> prize;
    // The prize row is made when the prize comes and is not part of the seat's layout entries, so
    // it is searched for by name among the children.
    for (const auto& child : ann.m_JackpotPrize->getChildren()) {
        if (child->getName() == "Node_PrizeMoney") {
            prize = child;
        }
    }
    ASSERT_NE(prize, nullptr) << "the prize row is drawn at the seat";
    EXPECT_EQ(prize->getPosition(), (engine::Vec2{148, 19}));
    const RowShown digits = rowShown(*prize);
    EXPECT_EQ(digits.digits, 7);
    EXPECT_EQ(digits.separators, 2);
    EXPECT_EQ(digits.first, "Room/Holdem/PrizeMoney/event_ani_7.png");
    const auto& animation = table()->seatRecord(7)->jackpotAnimation;
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->isPlaying());
    EXPECT_TRUE(animation->isLooping());
    // A jackpot for someone not at the table shows nothing.
    win.userId = 999;
    deliver(win.packet());
    deliver(RoomEndRound{}.packet());
    EXPECT_FALSE(ann.m_JackpotPrize->isVisible());
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(RoomHoldemTest, TheAwardEventCountsDownThenFliesToEachWinner) {
    seatThree();
    // The target is 10, so 6 leaves four rounds and shows nothing, 7 leaves three and 9 leaves
    // one.
    const struct {
        int32_t count;
        int tagShown;  // 0: no count-down
    } countdowns[] = {{6, 0}, {7, 3}, {9, 1}};
    for (const auto& c : countdowns) {
        RoomStartRound start;
        start.gameNumber = 77;
        start.bossSeat = 7;
        start.eventCount = c.count;
        start.eventTarget = 10;
        start.eventPrize = 500'000;
        start.seats = {{1, 8000}, {kLocalSeat, 5000}, {7, 6000}};
        deliver(start.packet());
        EXPECT_EQ(visible("table/bg_event_countdown"), c.tagShown != 0) << c.count;
        if (c.tagShown != 0) {
            EXPECT_TRUE(widget("table/bg_event_countdown")->getChildByTag(c.tagShown)->isVisible());
        }
        EXPECT_FALSE(table()->awardEventOn());
        deliver(RoomEndRound{}.packet());
    }

    RoomStartRound start;
    start.gameNumber = 77;
    start.bossSeat = 7;
    start.eventCount = 10;
    start.eventTarget = 10;
    start.eventPrize = 500'000;
    start.seats = {{1, 8000}, {kLocalSeat, 5000}, {7, 6000}};
    deliver(start.packet());
    EXPECT_TRUE(table()->awardEventOn());
    // Copies the pointer, unlike the references used elsewhere. The node must outlive its removal
    // from the scene for the check at the end.
    const std::shared_ptr<engine::Node> award = table()->awardEventNode();
    ASSERT_NE(award, nullptr);
    ASSERT_NE(award->getChildByName("Node_PrizeMoney"), nullptr);
    EXPECT_EQ(rowShown(*award->getChildByName("Node_PrizeMoney")).digits, 6);
    dealPockets();
    // 1.4 s for the award and 0.8 s for three players' cards give 2.2 s.
    EXPECT_NEAR(table()->delay(), 1.4f + 6 * 0.1f - 0.1f + 0.3f, 1e-4)
        << "the cards wait for the award";
    run(2.0f);
    EXPECT_FALSE(award->getChildByName("Node_PrizeMoney")->isVisible())
        << "the prize settles over the reel game when its animation ends";

    // Three winners: the award itself to the first, a copy of its picture to each other one.
    const size_t childrenBefore = award->getParent()->getChildrenCount();
    deliver(resultWithWinners({7, 1, kLocalSeat}).packet());
    // Three winners need two copies, because the first one receives the original.
    EXPECT_EQ(award->getParent()->getChildrenCount(), childrenBefore + 2);
    int copies = 0;
    for (const auto& child : award->getParent()->getChildren()) {
        auto image = std::dynamic_pointer_cast<engine::ui::ImageView>(child);
        copies += image && image->getTextureName() == "Room/Holdem/Ani_Event/event_ani_14.png";
    }
    EXPECT_EQ(copies, 2);
    run(1.0f);
    EXPECT_EQ(award->getParent(), nullptr) << "the award reached the first winner and went";
    // Reached through "players", which has the same parent, because the award has none any more.
    // One child fewer than before means that both copies have gone as well as the award.
    EXPECT_EQ(widget("players")->getParent()->getChildrenCount(), childrenBefore - 1);
}

TEST_F(RoomHoldemTest, TheReelsStopWithTheFlopAndTheAwardFliesToTheWinners) {
    ASSERT_TRUE(table()->hasReelGame()) << "every edition but 0 has the reel game";
    main_->m_Room.stakeMoney = 1'000'000;  // bet index 3
    seatThree();
    startRound();
    dealPockets();
    HoldemReelEvent reel;
    // Three equal symbols go with a level above 0, a win. The level decides which award picture
    // appears, together with the stake.
    reel.awardLevel = 2;
    reel.symbol1 = reel.symbol2 = reel.symbol3 = 1;
    engine::Audio::instance().clearForTesting();
    deliver(reel.packet());
    EXPECT_TRUE(table()->reelGameOn());
    for (const auto& animation : table()->reelAnimations()) {
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(animation->isPlaying()) << "the reels spin until the flop";
    }
    EXPECT_TRUE(played("Sound/slotsound.wav"));
    // The result is known to the client from the start but must stay hidden until the reels have
    // stopped.
    EXPECT_FALSE(visible("table/reelGameEvent/reelGameAwardText"));
    run(2.0f);
    HoldemDownCard flop;
    flop.gameNumber = 77;
    flop.cards = {51, 22, 3};
    deliver(flop.packet());
    run(3.0f);
    for (const auto& animation : table()->reelAnimations()) {
        EXPECT_FALSE(animation->isPlaying());
        // Symbol 1 starts at 1 * 5 = frame 5. A reel that merely stopped where it was would seldom
        // stand there on all three.
        EXPECT_EQ(animation->getCurrentFrame(), 5) << "symbol 1 shows at frame 5";
    }
    EXPECT_TRUE(played("Sound/slotwin.wav"));
    EXPECT_TRUE(played("Sound/coin_drop_c.wav"));
    auto text = widget<engine::ui::ImageView>("table/reelGameEvent/reelGameAwardText");
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->getTextureName(), "Room/Holdem/SlotMachine/slot_40000.png");

    // Two winners: the coin flies to both (a copy for the second), the award text is hidden.
    const size_t before = widget("table/reelGameEvent")->getChildrenCount();
    deliver(resultWithWinners({7, 1}).packet());
    EXPECT_EQ(widget("table/reelGameEvent")->getChildrenCount(), before + 1);
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(visible("table/reelGameEvent/reelGameAwardCoin"));
    run(1.0f);
    EXPECT_FALSE(visible("table/reelGameEvent/reelGameAwardCoin"));
    // The copy is gone, but the original coin belongs to the layout and is merely hidden. That is
    // why the count returns to `before` and does not fall below it, as it does with the award
    // event.
    EXPECT_EQ(widget("table/reelGameEvent")->getChildrenCount(), before);
    deliver(RoomEndRound{}.packet());
    EXPECT_FALSE(table()->reelGameOn());
}

TEST_F(RoomHoldemTest, ALostReelGameStopsItsReelsAndFliesNothing) {
    seatThree();
    // The local player watches a hand past the flop: the reels stop on their symbols at once.
    RoomStartRound start;
    start.gameNumber = 77;
    start.bossSeat = 7;
    // Seat 5 is missing, so the local player only watches this hand. The reel game must work
    // without the local player's cards.
    start.seats = {{1, 8000}, {7, 6000}};
    deliver(start.packet());
    HoldemDownCard flop;
    flop.gameNumber = 77;
    flop.cards = {51, 22, 3};
    deliver(flop.packet());
    engine::Audio::instance().clearForTesting();
    HoldemReelEvent reel;
    reel.awardLevel = 0;
    reel.symbol1 = 0;
    reel.symbol2 = 2;
    reel.symbol3 = 1;
    deliver(reel.packet());
    // Symbols 0, 2 and 1 rest at frames 0, 10 and 5. No run() stands before this check, because
    // with the flop already out there is nothing left to wait for.
    const int frames[] = {0, 10, 5};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(table()->reelAnimations()[i]->isPlaying());
        EXPECT_EQ(table()->reelAnimations()[i]->getCurrentFrame(), frames[i]);
    }
    EXPECT_TRUE(played("Sound/slotlose.wav"));
    const size_t before = widget("table/reelGameEvent")->getChildrenCount();
    // There are two winners of the hand, yet nothing may fly: whether the reels won is a separate
    // question from who won the pot.
    deliver(resultWithWinners({7, 1}).packet());
    EXPECT_FALSE(visible("table/reelGameEvent/reelGameAwardCoin"));
    EXPECT_FALSE(visible("table/reelGameEvent/reelGameAwardText"));
    EXPECT_EQ(widget("table/reelGameEvent")->getChildrenCount(), before);
}

TEST_F(RoomHoldemTest, EditionZeroHasNoReelGame) {
    main_->m_EditionId = 0;
    // The edition is looked at on entering the table, so the test goes to the lobby and back.
    // Widgets or table pointers taken before this must not be used afterwards.
    main_->changeScene(kSceneLobby);
    main_->changeScene(kSceneHoldem);
    ASSERT_NE(table(), nullptr);
    EXPECT_FALSE(table()->hasReelGame());
    EXPECT_FALSE(visible("table/reelGameEvent"));
    seatThree();
    startRound();
    HoldemReelEvent reel;
    reel.awardLevel = 1;
    deliver(reel.packet());
    EXPECT_FALSE(table()->reelGameOn()) << "the message is ignored";
}

// Seeded noise in every message the table reads: nothing may crash, index past a seat or card
// array, or leave the table unable to play the next hand.
TEST_F(RoomHoldemTest, NoiseInEveryHoldemMessageNeverBreaksTheTable) {
    seatThree();
    // The fixed seed makes each run send the same bytes, so a failure can be repeated.
    std::mt19937 random(20261224);
    const uint16_t opcodes[] = {
        OP_SC_ROOM_START_ROUND,     OP_SC_HOLDEM_TURN,       OP_SC_HOLDEM_BET,
        OP_SC_HOLDEM_BET_ROUND_END, OP_SC_ROOM_RESULT,       OP_SC_ROOM_DEAL_CARD,
        OP_SC_ROOM_DOWN_CARD,       OP_SC_HOLDEM_SHOWDOWN,   OP_SC_ROOM_OPEN_HANDS,
        OP_SC_ROOM_TABLE_STATE,     OP_SC_HOLDEM_ROOM_STAKE, OP_SC_HOLDEM_SHOW_CARD,
        OP_SC_ROOM_JACKPOT_WIN,     OP_SC_HOLDEM_REEL_EVENT};
    for (int round = 0; round < 150; ++round) {
        for (uint16_t opcode : opcodes) {
            CPacket packet(opcode);
            // Lengths run from 0 to 79 bytes, so empty and cut-off packets are among them. Over
            // 150 rounds of 14 opcodes this makes 2,100 packets.
            const int length = static_cast<int>(random() % 80);
            for (int i = 0; i < length; ++i) {
                // Mostly small numbers, so that counts, seats and cards are often near their
                // bounds rather than always far outside them.
                const uint32_t roll = static_cast<uint32_t>(random());
                // One byte in four can have any value, and the others stay below 12. The values 9
                // to 11 lie just past the last seat, where a check that is off by one would show.
                packet.append<uint8_t>(static_cast<uint8_t>(roll % 4 == 0 ? roll >> 8 : roll % 12));
            }
            // Handed straight to the table without the connection, so a whole batch is processed
            // before the next frame.
            table()->DispatchPacket(packet);
        }
        // Lets a quarter of a second pass, so that delays, flights and clocks started by the noise
        // also run before the next batch.
        frame(0.25f);
    }
    deliver(RoomEndRound{}.packet());
    // The noise includes messages that set the stake and change money. Both are put back, since a
    // local player with no money would have the turn answered automatically and never see the
    // buttons.
    main_->m_Room.stakeMoney = 100;
    deliver(
        userList({{1, 11, "bob", 8000}, {kLocalSeat, kLocalId, "me", 5000}, {7, 17, "ann", 6000}}));
    startRound();
    deliver(turn(kLocalSeat).packet());
    EXPECT_TRUE(visible("betting/Button_fold")) << "the next hand plays";
    EXPECT_LE(table()->communityCards().size(), kHoldemCommunityCards);
}

// Not a check: opens the window, plays a hand up to the local player's turn on the flop and
// keeps it on screen for PELORA_TABLE_SHOT_SECONDS, saving the frame to PELORA_TABLE_SHOT (a
// BMP), so that a person can look at the table (under Xvfb in CI-like runs).
TEST_F(RoomHoldemTest, ShowsAHandInProgressWhenAskedTo) {
    const char* shot = std::getenv("PELORA_TABLE_SHOT");
    if (shot == nullptr) {
        GTEST_SKIP() << "set PELORA_TABLE_SHOT to a .bmp file name to draw the table";
    }
    std::unique_ptr<engine::SdlWindow> window =
        engine::SdlWindow::open({"Pelora Hold'em", 1280, 720, false, "software"});
    ASSERT_NE(window, nullptr) << "no display";
    // PELORA_TABLE_SHOT_STAGE=result plays on to the showdown and the result; =extras runs an
    // award event and a won reel game, =extras-result also the result with a jackpot won.
    const char* stageText = std::getenv("PELORA_TABLE_SHOT_STAGE");
    const std::string stage = stageText != nullptr ? stageText : "";
    // A match at position 0 means "starts with", so both "extras" and "extras-result" turn the
    // extras on.
    const bool extras = stage.rfind("extras", 0) == 0;
    main_->m_Room.stakeMoney = extras ? 1'000'000 : 200;
    main_->m_GameValues[kGameHoldem] = 48'250'000;
    deliver(userList({{1, 11, "bob", 182000},
                      {3, 13, "cleo", 45500},
                      {kLocalSeat, kLocalId, "me", 98000},
                      {7, 17, "ann", 260000},
                      {8, 18, "dan", 12000},
                      {0, 10, "eve", 7300}}));
    RoomStartRound start;
    start.gameNumber = 77;
    start.bossSeat = 7;
    start.seats = {{0, 7300},           {1, 182000}, {3, 45500},
                   {kLocalSeat, 98000}, {7, 260000}, {8, 12000}};
    if (extras) {
        // Count equal to target starts the award event at once instead of a count-down.
        start.eventCount = start.eventTarget = 30;
        start.eventPrize = 2'000'000;
    }
    deliver(start.packet());
    HoldemDealCard deal;
    deal.gameNumber = 77;
    deal.pockets = {{0, kNoCard, kNoCard}, {1, kNoCard, kNoCard}, {3, kNoCard, kNoCard},
                    {kLocalSeat, 50, 46},  {7, kNoCard, kNoCard}, {8, kNoCard, kNoCard}};
    deliver(deal.packet());
    if (extras) {
        HoldemReelEvent reel;
        reel.awardLevel = 3;
        reel.symbol1 = reel.symbol2 = reel.symbol3 = 2;
        deliver(reel.packet());
    }
    run(2.0f);
    deliver(bet(8, kHoldemSmallBlind, 11900, 100, 100, 100).packet());
    deliver(bet(0, kHoldemBigBlind, 7100, 200, 300, 200).packet());
    deliver(bet(1, kHoldemCall, 181800, 200, 500, 200).packet());
    deliver(bet(3, kHoldemFold, 45500, 0, 500, 200).packet());
    deliver(bet(kLocalSeat, kHoldemCall, 97800, 200, 700, 200).packet());
    deliver(bet(7, kHoldemCall, 259800, 200, 900, 200).packet());
    // Dan already has 100 in as the small blind, so he adds only 100: 11,900 becomes 11,800 and
    // the pot goes from 900 to 1,000.
    deliver(bet(8, kHoldemCall, 11800, 200, 1000, 200).packet());
    deliver(bet(0, kHoldemCheck, 7100, 200, 1000, 200).packet());
    deliver(HoldemBetRoundEnd{77}.packet());
    run(1.5f);
    HoldemDownCard flop;
    flop.gameNumber = 77;
    flop.cards = {51, 22, 3};
    deliver(flop.packet());
    run(3.0f);
    deliver(bet(8, kHoldemCheck, 11800, 0, 1000, 0).packet());
    // The bets of the second round count from 0 again, while the pot carries on: 1,000 + 1,000 =
    // 2,000.
    deliver(bet(0, kHoldemRaise, 6100, 1000, 2000, 1000).packet());
    deliver(bet(1, kHoldemCall, 180800, 1000, 3000, 1000).packet());
    deliver(turn(kLocalSeat).packet());
    run(1.5f);
    if (stage == "result" || stage == "extras-result") {
        deliver(bet(kLocalSeat, kHoldemCall, 96800, 1000, 4000, 1000).packet());
        deliver(bet(7, kHoldemFold, 259800, 0, 4000, 1000).packet());
        deliver(bet(8, kHoldemCall, 10800, 1000, 5000, 1000).packet());
        deliver(HoldemBetRoundEnd{77}.packet());
        HoldemDownCard rest;
        rest.gameNumber = 77;
        rest.cards = {9, 31};
        deliver(rest.packet());
        run(2.5f);
        HoldemShowdown showdown;
        // Seats 3 and 7 have folded, so four pockets are left to show.
        showdown.pockets = {{0, 12, 13}, {1, 44, 40}, {kLocalSeat, 50, 46}, {8, 28, 24}};
        deliver(showdown.packet());
        run(2.5f);
        HoldemResult result;
        result.gameNumber = 77;
        result.showResult = true;
        HoldemWinnerRecord winner;
        // 96,800 left after the last call plus the pot of 5,000 makes 101,800. The jackpot message
        // below adds its prize to that figure.
        winner.record = {kLocalSeat, "me", 101800, 5000};
        result.winners = {winner};
        result.losers = {{0, "eve", 6100, 1000}, {1, "bob", 180800, 1000}, {8, "dan", 10800, 1000}};
        deliver(result.packet());
        if (extras) {
            RoomJackpotWin win;
            win.userId = kLocalId;
            win.nickname = "me";
            win.prize = 4'825'000;
            win.money = 101800 + 4'825'000;
            deliver(win.packet());
        }
        run(0.6f);
    }
    const char* seconds = std::getenv("PELORA_TABLE_SHOT_SECONDS");
    const float hold = seconds != nullptr ? std::strtof(seconds, nullptr) : 0.0f;
    // Because of the <=, the loop draws at least one frame even when no time is set. The sleep
    // keeps it close to real time, and pumping the events keeps the window responsive.
    for (float t = 0; t <= hold; t += kFrame) {
        window->pumpEvents();
        window->drawFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    window->drawFrame();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    // Draws the scene again and reads the pixels right after it. SDL does not keep the back
    // buffer's contents once it has been presented, so reading after drawFrame() alone would not
    // be dependable.
    window->sceneRenderer().render(*engine::Director::instance().runningScene(),
                                   engine::Director::instance());
    SDL_RenderReadPixels(window->nativeRenderer(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                         surface->pixels, surface->pitch);
    // An EXPECT, not an ASSERT: if saving fails, the test goes on and still frees the surface.
    EXPECT_EQ(SDL_SaveBMP(surface, shot), 0);
    SDL_FreeSurface(surface);
}

}  // namespace
