// The Baccarat room built from its real layout under the real main controller, connected to a
// scripted server peer: seats at their fixed places, a round's start, cards and winner, the
// record panel, the betting controls that stay disabled whatever comes, malformed messages that
// leave the table as it was, and the way out; the Blackjack room's way out.

#include "tables/baccarat/room_baccarat.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/testing/client_fixture.h"
#include "engine/input/touch_testing.h"
#include "net/messages/table_messages.h"
#include "rules/card.h"
#include "tables/blackjack/room_blackjack.h"
#include "tables/testing/table_scene_fixture.h"
#include "ui/chat_lines.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

// SetUp gives the main controller this id and seat before the room is built. Messages that carry
// user 100 are therefore about the player's own seat, and seat 3 is the one that must show the
// own-seat marks.
constexpr uint32_t kLocalId = 100;
constexpr int kLocalSeat = 3;

CPacket userList(const std::vector<std::tuple<int32_t, uint32_t, std::string, int64_t>>& users) {
    RoomUserList list;
    for (const auto& [seat, userId, nickname, money] : users) {
        RoomUserRecord record;
        record.seat = seat;
        record.userId = userId;
        record.nickname = nickname;
        record.money = money;
        record.avatarIndex = 1;
        list.users.push_back(record);
    }
    return list.packet();
}

// Writes the opcode and the bare values, adding no count and checking nothing, so a test can send
// what a typed message would not hold. For example {7, 0, 3, 1, 2} is game 7, hand 0, a count of
// three and then two cards.
CPacket int32s(uint16_t opcode, const std::vector<int32_t>& values) {
    CPacket packet(opcode);
    for (const int32_t v : values) {
        packet.append<int32_t>(v);
    }
    return packet;
}

// Each test starts inside the Baccarat room with nobody seated, because SetUp delivers no user
// list. A test that needs players calls seatThree() first, and startRound() before it puts cards
// down.
class RoomBaccaratTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        // The probe takes the chat box's id so that its clears can be counted. It has to be
        // registered before GetUI asks for that popup below.
        registerPopup(popup::kChatBox, [] { return std::make_shared<ChatProbe>(); });
        registerScene(kSceneBaccarat, [] { return std::make_shared<CRoom_Baccarat>(); });
        registerScene(kSceneBlackjack, [] { return std::make_shared<CRoom_Blackjack>(); });
        // The id and seat must be set before changeScene builds the room: the own-seat marks are
        // checked before any user list has come.
        main_->My_Infomation.userId = kLocalId;
        main_->m_Room.seatNumber = kLocalSeat;
        main_->m_Channel = 1;
        connect();
        main_->GetUI(popup::kChatBox);
        main_->setVisible_UI(popup::kChatBox, false);
        main_->changeScene(kSceneBaccarat);
        ASSERT_NE(table(), nullptr) << "the Baccarat room did not build from its layout";
        forgetSent();
    }

    // Looks the scene up again on each call and gives null when the current scene is not the
    // Baccarat room. Once a test has gone on to the lobby it must check m_CurSceneId instead of
    // calling through this pointer.
    CRoom_Baccarat* table() const {
        return dynamic_cast<CRoom_Baccarat*>(main_->GetCurrentScene());
    }
    ChatProbe* chat() const {
        return dynamic_cast<ChatProbe*>(main_->GetUI_Ptr(popup::kChatBox).get());
    }
    // A path that is not found counts as not visible, so a false result alone does not show that
    // the widget exists.
    bool visible(std::string_view path) const {
        auto node = table()->findByPath(path);
        return node && node->isVisibleInTree();
    }
    std::string money(int seat) const { return table()->seatPanel(seat)->m_UserMoney->getString(); }
    // Steps whole frames until the summed time reaches the given seconds, so the last frame may
    // carry it slightly past them.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kFrame) {
            frame();
        }
    }
    // Pumps until a packet with this opcode is among those sent, and returns false if the limit of
    // 600 runs out first. Other packets sent in the meantime do not matter.
    bool waitSent(uint16_t opcode) {
        return pumpUntil(
            [&] {
                for (const CPacket& p : sentSince()) {
                    if (p.opcode() == opcode) {
                        return true;
                    }
                }
                return false;
            },
            600);
    }
    void expectBettingDisabled(const char* when) const {
        const auto controls = table()->bettingControls();
        // Without a minimum count an empty list would pass the loop below without checking a
        // single control.
        EXPECT_GE(controls.size(), 7u);
        for (const engine::ui::Widget* control : controls) {
            EXPECT_FALSE(control->isEnabled()) << control->getName() << " " << when;
        }
    }
    // The tests rely on these values: bob is user 16 at seat 6, and the money differs from what
    // startRound() sends later, so a change on the panels can be seen.
    void seatThree() {
        deliver(userList(
            {{0, 10, "ann", 9000}, {kLocalSeat, kLocalId, "me", 5000}, {6, 16, "bob", 7000}}));
    }
    void startRound(int32_t game, std::vector<BaccaratRoundSeat> seats) {
        BaccaratStartRound start;
        start.gameNumber = game;
        start.seats = std::move(seats);
        deliver(start.packet());
    }
    // Hand 0 is the player's and hand 1 the banker's. The message carries the whole hand each
    // time, so a third card is sent together with the first two.
    void putDown(int32_t game, int32_t hand, std::vector<int32_t> cards) {
        deliver(
            BaccaratDownCard{.gameNumber = game, .hand = hand, .cards = std::move(cards)}.packet());
    }
};

TEST_F(RoomBaccaratTest, SeatsStayAtTheirPlacesAndTheOwnSeatIsMarked) {
    const std::pair<int, engine::Vec2> places[] = {
        {0, {645, 80}},   {1, {450, 153}}, {2, {841, 153}},  {3, {259, 188}},
        {4, {1030, 188}}, {5, {71, 257}},  {6, {1211, 257}},
    };
    for (const auto& [seat, place] : places) {
        EXPECT_EQ(table()->seatPanel(seat)->root->getPosition(), place) << seat;
        EXPECT_FALSE(table()->seatPanel(seat)->root->isVisible()) << "empty seat " << seat;
        const bool mine = seat == kLocalSeat;
        // isVisible reads the widget's own flag: the mark on seat 3 counts as visible although its
        // seat panel is still hidden.
        EXPECT_EQ(table()->seatPanel(seat)->root->findByPath("sign_my")->isVisible(), mine) << seat;
        EXPECT_EQ(table()->seatPanel(seat)->root->findByPath("bg_my")->isVisible(), mine) << seat;
    }
    EXPECT_EQ(chat()->clears, 1) << "the room starts with an empty chat box";
    seatThree();
    EXPECT_TRUE(table()->seatPanel(6)->root->isVisible());
    EXPECT_EQ(table()->seatPanel(6)->m_Name->getString(), "bob");
    EXPECT_EQ(money(6), "7K");
    ASSERT_TRUE(waitSent(OP_CS_ROOM_SEATED)) << "the own record seats the table";
    expectBettingDisabled("after the user list");
    // Every card waits at the shoe.
    for (int hand = 0; hand < 2; ++hand) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(table()->cardSlot(hand, i).getPosition(), table()->shoePos());
        }
    }
}

TEST_F(RoomBaccaratTest, ARoundShowsItsCardsAndItsWinner) {
    seatThree();
    // A seat the table does not have is skipped; the seats after it still count.
    startRound(41, {{0, 8000}, {9, 1}, {kLocalSeat, 4000}, {-2, 5}, {6, 6000}});
    EXPECT_EQ(table()->gameNumber(), 41);
    // The money in the start message replaces the user list's: seat 0 goes from 9000 to 8000 and
    // shows 8K, the own seat from 5000 to 4000 and shows 4K.
    EXPECT_EQ(money(0), "8K");
    EXPECT_EQ(money(kLocalSeat), "4K");
    EXPECT_EQ(money(6), "6K");
    for (int seat : {0, kLocalSeat, 6}) {
        EXPECT_TRUE(table()->isInRound(seat)) << seat;
    }
    EXPECT_FALSE(table()->isInRound(1));

    // Four codes in a row share a rank, counted from the deuces at 0: 17 / 4 = 4 is a six, 36 / 4
    // = 9 a jack and 48 / 4 = 12 an ace.
    putDown(41, 0, {0, 17});   // deuce, six: the player's 8
    putDown(41, 1, {48, 36});  // ace, jack: the banker's 1
    // The cards travel from the shoe, so their places are compared only after the flight has had
    // time to end.
    run(0.5f);
    EXPECT_EQ(table()->handCards(0), (std::vector<int32_t>{0, 17}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(table()->cardSlot(0, i).getPosition(), table()->slotPos(0, i)) << i;
        EXPECT_EQ(table()->cardSlot(1, i).getPosition(), table()->slotPos(1, i)) << i;
    }
    EXPECT_EQ(table()->cardSlot(0, 1).getTextureName(), getCardPictureName(17));
    EXPECT_EQ(table()->cardSlot(1, 0).getTextureName(), getCardPictureName(48));
    EXPECT_EQ(table()->cardSlot(0, 2).getPosition(), table()->shoePos()) << "no third card";
    // The banker's third card.
    putDown(41, 1, {48, 36, 20});
    run(0.5f);
    EXPECT_EQ(table()->cardSlot(1, 2).getPosition(), table()->slotPos(1, 2));
    EXPECT_EQ(table()->cardSlot(1, 2).getTextureName(), getCardPictureName(20));

    deliver(BaccaratRoundResult{.gameNumber = 41, .winner = 0, .points = 88}.packet());
    EXPECT_EQ(table()->winner(), 0);
    EXPECT_TRUE(visible("bet_menu/bet_mark_common/player/win"));
    EXPECT_FALSE(visible("bet_menu/bet_mark_common/banker/win"));
    // The points 88 are shown as two digits, 8 : 8. The winner comes from the message and is not
    // worked out from the points: equal points with winner 0 still read as a player win.
    EXPECT_EQ(table()->findAs<engine::ui::Text>("table/result")->getString(), "PLAYER WINS  8 : 8");
    EXPECT_EQ(table()->record(), (std::deque<int>{0}));
    EXPECT_EQ(table()->findAs<engine::ui::ImageView>("bg_record/marks/mark_0")->getTextureName(),
              "Room/Baccarat/mark_player.png");
    expectBettingDisabled("after a result");

    // The next round clears the board and keeps the record.
    startRound(42, {{kLocalSeat, 4000}});
    EXPECT_EQ(table()->winner(), CRoom_Baccarat::kNoWinner);
    EXPECT_FALSE(visible("bet_menu/bet_mark_common/player/win"));
    EXPECT_EQ(table()->cardSlot(1, 2).getPosition(), table()->shoePos());
    EXPECT_TRUE(table()->handCards(0).empty());
    deliver(BaccaratRoundResult{.gameNumber = 42, .winner = 2, .points = 55}.packet());
    // The newest result goes to the back, so the first round's 0 stays in front of the tie, 2.
    EXPECT_EQ(table()->record(), (std::deque<int>{0, 2}));
    EXPECT_TRUE(visible("bet_menu/bet_mark_common/tie/win"));
    expectBettingDisabled("after the second round");
}

TEST_F(RoomBaccaratTest, MalformedMessagesLeaveTheTableAsItWas) {
    seatThree();
    startRound(7, {{kLocalSeat, 4000}});
    putDown(7, 0, {1, 2});
    // Each entry breaks one rule in a message for the running game. A down card message is game,
    // hand, count and then the cards, so {7, 2, 1, 5} names hand 2 where just 0 and 1 exist.
    const struct {
        const char* what;
        CPacket packet;
    } bad[] = {
        {"four cards", int32s(OP_SC_ROOM_DOWN_CARD, {7, 0, 4, 1, 2, 3, 4})},
        {"a card code 60", int32s(OP_SC_ROOM_DOWN_CARD, {7, 0, 3, 1, 2, 60})},
        {"a third hand", int32s(OP_SC_ROOM_DOWN_CARD, {7, 2, 1, 5})},
        {"a hand cut short", int32s(OP_SC_ROOM_DOWN_CARD, {7, 0, 3, 1, 2})},
        {"winner 5", int32s(OP_SC_ROOM_TURN_SLOT, {7, 5, 11})},
        {"points 250", int32s(OP_SC_ROOM_TURN_SLOT, {7, 0, 250})},
        {"a result cut short", int32s(OP_SC_ROOM_TURN_SLOT, {7})},
        {"a start cut short",
         [] {
             // Status 0 and game number 8 are readable before the message ends. The game number
             // must still be 7 afterwards, which shows that nothing is applied until the whole
             // message has been read.
             CPacket p(OP_SC_ROOM_START_ROUND);
             p.append<uint8_t>(0);
             p.append<int32_t>(8);
             return p;
         }()},
        {"a deal for seat 7",
         int32s(OP_SC_ROOM_DEAL_CARD, {7, 7, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52, 52})},
    };
    // The messages go one after another to the same table, so anything one of them changed would
    // also show in the checks that follow it.
    for (const auto& b : bad) {
        deliver(b.packet);
        EXPECT_EQ(table()->handCards(0), (std::vector<int32_t>{1, 2})) << b.what;
        EXPECT_EQ(table()->winner(), CRoom_Baccarat::kNoWinner) << b.what;
        EXPECT_EQ(table()->gameNumber(), 7) << b.what;
        EXPECT_EQ(money(kLocalSeat), "4K") << b.what;
    }
    // A start whose status is not 0 is ignored whole.
    CPacket busy(OP_SC_ROOM_START_ROUND);
    busy.append<uint8_t>(1);
    deliver(busy);
    EXPECT_EQ(table()->handCards(0), (std::vector<int32_t>{1, 2}));
    expectBettingDisabled("after malformed messages");
    // The table still follows the round.
    deliver(BaccaratRoundResult{.gameNumber = 7, .winner = 1, .points = 37}.packet());
    EXPECT_EQ(table()->winner(), 1);
}

TEST_F(RoomBaccaratTest, TheRecordPanelSlidesInAndBack) {
    const engine::Vec2 hidden = table()->recordHiddenPos();
    EXPECT_EQ(table()->recordPanel().getPosition(), hidden);
    ASSERT_TRUE(engine::testing::tap(*table(), "show_record"));
    run(0.1f);
    // This second tap comes 0.1 s into the slide. It must neither turn the panel back nor shift
    // where it stops.
    ASSERT_TRUE(engine::testing::tap(*table(), "show_record"));
    run(0.4f);
    EXPECT_EQ(table()->recordPanel().getPosition(), table()->recordShownPos());
    ASSERT_TRUE(engine::testing::tap(*table(), "bg_record/hide_record"));
    run(0.4f);
    EXPECT_EQ(table()->recordPanel().getPosition(), hidden);
}

TEST_F(RoomBaccaratTest, ExitLeavesTheRoomForTheLobby) {
    seatThree();
    ASSERT_TRUE(engine::testing::tap(*table(), "exit"));
    ASSERT_TRUE(waitSent(OP_CS_ROOM_EXIT));
    // The button is off while the request waits for its answer, so another tap cannot send a
    // second exit.
    EXPECT_FALSE(table()->findAs<engine::ui::Button>("exit")->isTouchEnabled());
    // The server's answer about the player's own exit gives the button back: a refused or
    // cancelled exit must not leave the player without a way out.
    deliver(RoomBookExit{.userId = kLocalId, .booked = false}.packet());
    EXPECT_TRUE(table()->findAs<engine::ui::Button>("exit")->isTouchEnabled());
    EXPECT_FALSE(table()->seatPanel(kLocalSeat)->m_BookExit->isVisible()) << "no marker here";
    ASSERT_TRUE(engine::testing::tap(*table(), "exit"));
    // Another player leaving keeps the room.
    deliver(RoomUserLeave{.userId = 16}.packet());
    // User 16 is bob at seat 6. His leaving empties that seat's panel, and the scene stays.
    EXPECT_FALSE(table()->seatPanel(6)->root->isVisible());
    EXPECT_EQ(main_->m_CurSceneId, kSceneBaccarat);
    deliver(RoomUserLeave{.userId = kLocalId}.packet());
    // The leave message for the own id starts the change to the lobby, and these frames let it
    // finish before the scene id is read.
    run(0.1f);
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
}

TEST_F(RoomBaccaratTest, TheBlackjackRoomOpensAndItsExitLeadsBack) {
    main_->changeScene(kSceneBlackjack);
    auto* blackjack = dynamic_cast<CRoom_Blackjack*>(main_->GetCurrentScene());
    ASSERT_NE(blackjack, nullptr) << "the Blackjack room did not build from its layout";
    // The change of scene must leave input running, or the tap on the exit button below would not
    // get through.
    EXPECT_FALSE(inputPaused());
    // The room's messages find no seat here and change nothing.
    deliver(userList({{0, kLocalId, "me", 5000}}));
    ASSERT_TRUE(engine::testing::tap(*blackjack, "exit"));
    ASSERT_TRUE(waitSent(OP_CS_ROOM_EXIT));
    deliver(RoomUserLeave{.userId = kLocalId}.packet());
    run(0.1f);
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
}

}  // namespace
