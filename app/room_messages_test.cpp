// The replies that take the player to a table, from the server over loopback: make room, join
// room and the server's move to another room.

#include <gtest/gtest.h>

#include <string>

#include "app/testing/client_fixture.h"
#include "ui/game_message_box.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

// One room as the tests send it and then expect it back in m_Room; seat is compared with
// seatNumber there.
struct Room {
    uint32_t number = 0;
    std::string title;
    std::string password;
    uint8_t flagA = 0;
    uint16_t maxPlayers = 0;
    int64_t enterMoney = 0;
    int64_t limitMoney = 0;
    int64_t stakeMoney = 0;
    uint8_t flagB = 0;
    uint8_t flagC = 0;
    int32_t seat = 0;
};

// The numbers all differ, so two fields read in the wrong order fail the comparison. The title
// starts with two non-ASCII bytes, which must arrive unconverted.
const Room kRoom{77, "\xB9\xE6 one", "pw", 3, 9, 1'000'000, 0, 10'000, 4, 5, 2};

// Writes the room block that ends both the join reply and the move message. Order and integer
// widths must match what their readers consume: one wrong width shifts every field after it.
void appendRoom(CPacket& packet, const Room& room) {
    packet.append<uint32_t>(room.number);
    packet << room.title << room.password;
    packet.append<uint8_t>(room.flagA);
    packet.append<uint16_t>(room.maxPlayers);
    packet.append<int64_t>(room.enterMoney);
    packet.append<int64_t>(room.limitMoney);
    packet.append<int64_t>(room.stakeMoney);
    packet.append<uint8_t>(room.flagB);
    packet.append<uint8_t>(room.flagC);
    packet.append<int32_t>(room.seat);
}

class RoomMessagesTest : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        registerBuiltinPopups();
        connect();
        // Every test starts in the lobby, so a reply that must not switch screens is checked by
        // still finding kSceneLobby.
        main_->changeScene(kSceneLobby);
    }

    void expectCurrentRoom(const Room& room) {
        EXPECT_EQ(main_->m_Room.number, room.number);
        EXPECT_EQ(main_->m_Room.title, room.title);
        EXPECT_EQ(main_->m_Room.password, room.password);
        EXPECT_EQ(main_->m_Room.flagA, room.flagA);
        EXPECT_EQ(main_->m_Room.maxPlayers, room.maxPlayers);
        EXPECT_EQ(main_->m_Room.enterMoney, room.enterMoney);
        EXPECT_EQ(main_->m_Room.limitMoney, room.limitMoney);
        EXPECT_EQ(main_->m_Room.stakeMoney, room.stakeMoney);
        EXPECT_EQ(main_->m_Room.flagB, room.flagB);
        EXPECT_EQ(main_->m_Room.flagC, room.flagC);
        EXPECT_EQ(main_->m_Room.seatNumber, room.seat);
    }

    // The shown message box, or nullptr when there is none, when the popup is of another type or
    // when it is hidden. The caller does not own the pointer.
    CGameMessageBox* shownBox() const {
        auto* box = dynamic_cast<CGameMessageBox*>(main_->GetUI_Ptr(popup::kMessageBox).get());
        return box && box->isVisible() ? box : nullptr;
    }

    // The frame that handled the reply performs the switch on the next one.
    void runOneMoreFrame() { frame(); }
};

// A successful join stores the game kind and the room before it looks for a table. Kinds 5 and -1
// therefore still update both, while the screen stays the lobby.
TEST_F(RoomMessagesTest, JoiningARoomStoresItAndOpensTheTableOfItsGameKind) {
    struct Case {
        int32_t gameKind;
        int32_t scene;  // 0: no table for the kind
    };
    const Case cases[] = {{6, kSceneHoldem},
                          {7, kSceneBigTwo},
                          {8, kSceneBaccarat},
                          {9, kSceneBlackjack},
                          {5, 0},
                          {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameKind);
        // Without this, kind 5 would start on the blackjack table left by the case before it, and
        // the lobby check would fail.
        main_->changeScene(kSceneLobby);
        // Paused beforehand because the success path leaves input as it finds it; the last check
        // of the loop relies on that.
        main_->SetInputEnable(false);
        CPacket join(OP_SC_JOIN_ROOM);
        join.append<uint8_t>(0);
        join.append<int32_t>(c.gameKind);
        appendRoom(join, kRoom);
        deliver(join);
        runOneMoreFrame();

        EXPECT_EQ(main_->m_GameKind, c.gameKind);
        expectCurrentRoom(kRoom);
        EXPECT_EQ(main_->m_CurSceneId, c.scene == 0 ? kSceneLobby : c.scene);
        EXPECT_TRUE(inputPaused()) << "the table gives input back";
    }
}

// A refusal is the result byte alone, with no game kind or room block after it. The handler gives
// input back first and then picks the notice, so a result without a text still frees the player.
TEST_F(RoomMessagesTest, ARefusedJoinGivesInputBackAndExplainsTwoResults) {
    struct Case {
        uint8_t result;
        const char* text;  // nullptr: no box
    };
    // Results 2 and 3 have a notice of their own; 1 and 9 are refused without one.
    const Case cases[] = {{2, "IP대역이 같은 유저가 방안에 있습니다."},
                          {3, "이미 마스터가 들어가 있습니다."},
                          {1, nullptr},
                          {9, nullptr}};
    // A marker: a refusal returns before m_Room is assigned, so the 5 must survive all four cases.
    main_->m_Room.number = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        // A box left open by one case would be taken for the next one's: result 1 follows result 3
        // and expects none.
        if (CGameMessageBox* box = shownBox()) {
            box->setVisible(false);
        }
        main_->SetInputEnable(false);
        CPacket join(OP_SC_JOIN_ROOM);
        join.append<uint8_t>(c.result);
        deliver(join);
        runOneMoreFrame();

        EXPECT_FALSE(inputPaused());
        if (c.text) {
            ASSERT_NE(shownBox(), nullptr);
            EXPECT_EQ(shownBox()->text(), c.text);
            // The notice is raised with kGuiEventNone, which the box holds as OK id 0.
            EXPECT_EQ(shownBox()->okId(), 0);
            EXPECT_FALSE(shownBox()->isCancelShown());
        } else {
            EXPECT_EQ(shownBox(), nullptr);
        }
        EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
        EXPECT_EQ(main_->m_Room.number, 5u);
    }
}

// The reply is read as a whole before anything is stored. The packet already carries kind 7 and
// room number 99, yet the kind stays 6 and the number 0, because the reader yields nothing for a
// cut block.
TEST_F(RoomMessagesTest, AJoinReplyCutInsideTheRoomBlockChangesNothing) {
    main_->m_GameKind = 6;
    CPacket join(OP_SC_JOIN_ROOM);
    join.append<uint8_t>(0);
    join.append<int32_t>(7);
    join.append<uint32_t>(99);  // the block ends here
    deliver(join);
    runOneMoreFrame();
    EXPECT_EQ(main_->m_GameKind, 6);
    EXPECT_EQ(main_->m_Room.number, 0u);
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);
}

// Covers both outcomes of making a room. The reply carries only a result, a game kind and a room
// number, so the seat is not read from it: the handler sets it to 0, even on a refusal.
TEST_F(RoomMessagesTest, TheMakeRoomReplySeatsTheMakerAndOpensTheTable) {
    main_->m_Room.seatNumber = 4;
    main_->SetInputEnable(false);
    CPacket refused(OP_SC_MAKE_ROOM);
    refused.append<uint8_t>(1);
    deliver(refused);
    runOneMoreFrame();
    EXPECT_EQ(main_->m_Room.seatNumber, 0);
    EXPECT_FALSE(inputPaused());
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby);

    // Set to 4 again, since the refusal has just made it 0 and the check below would otherwise
    // prove nothing.
    main_->m_Room.seatNumber = 4;
    main_->SetInputEnable(false);
    CPacket made(OP_SC_MAKE_ROOM);
    made.append<uint8_t>(0);
    made.append<int32_t>(7);
    // Above 2,147,483,647, the largest signed 32-bit value, so the number must stay unsigned all
    // the way into m_Room.
    made.append<uint32_t>(4'000'000'000u);
    deliver(made);
    runOneMoreFrame();
    EXPECT_EQ(main_->m_Room.seatNumber, 0);
    EXPECT_EQ(main_->m_GameKind, 7);
    EXPECT_EQ(main_->m_Room.number, 4'000'000'000u);
    EXPECT_EQ(main_->m_CurSceneId, kSceneBigTwo);
    EXPECT_TRUE(inputPaused());
}

// A move carries no result byte: it starts with the game kind and the channel, and the handler
// switches to the table without a refusal path.
TEST_F(RoomMessagesTest, TheServerMovesThePlayerToAnotherRoom) {
    CPacket move(OP_SC_MOVE_ROOM);
    move.append<int32_t>(6);
    move.append<int32_t>(2);
    // The reader still has to step over these four bytes; otherwise this value, not 77, would
    // become the room number.
    move.append<uint32_t>(0xDEADBEEF);  // not used
    appendRoom(move, kRoom);
    deliver(move);
    runOneMoreFrame();
    EXPECT_EQ(main_->m_GameKind, 6);
    EXPECT_EQ(main_->m_Channel, 2);
    expectCurrentRoom(kRoom);
    EXPECT_EQ(main_->m_CurSceneId, kSceneHoldem);
}

}  // namespace
