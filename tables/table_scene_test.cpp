// The table-scene base on a small fixture table (four seats, a real layout file) under the real
// main controller, connected to a scripted server peer: the room messages every table handles,
// the seat-number check, the booked exit and the table's hooks.

#include "tables/table_scene.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/testing/client_fixture.h"
#include "engine/input/touch_testing.h"
#include "rules/money_text.h"
#include "tables/testing/table_scene_fixture.h"
#include "ui/chat_lines.h"
#include "ui/popup_dialog.h"
#include "ui/popup_ids.h"

namespace {

using namespace testing_client;

// Opens a four-seat table scene under the main controller, feeds it packets through a connected
// peer, and checks what follows: seat records and panel widgets, the controller's balances and
// scene, and the packets sent back. The scene takes the local player from the controller, so user
// id, seat and voice choice are set before it opens. Packet builders write the fields in the order
// the scene reads them. Tests that need occupied seats call seatThree() first, and those that
// count replies first forget what was sent earlier.
constexpr uint32_t kLocalId = 100;
constexpr int kLocalSeat = 2;

// Four seats, a dealer marker and a menu with "exit"; it counts its hooks.
class FixtureTable : public CTableScene {
public:
    static constexpr auto kLayout =
        layout("test-layouts/Table/Layer_Table.csb", required<engine::ui::Layout>("felt"));

    // The first rule is the number of seats. With both flags false, the boss seat stays at -1 and
    // a booked exit is not shown.
    explicit FixtureTable(Rules rules = {4, true, true}) : CTableScene(rules) {}
    const char* typeName() const override { return "FixtureTable"; }

    int entered = 0;
    int left = 0;
    std::vector<uint16_t> ownMessages;

protected:
    // Returning false leaves the controller without a current scene. With five seats on this
    // four-seat layout, the lookup of "seat_4" finds nothing, setSeatPanel() refuses it, and the
    // loop ends before the missing panel's position is read.
    bool bindWidgets() override {
        std::shared_ptr<engine::Node> root = attachBoundLayout(*this, *this, kLayout).root;
        if (!root) {
            return false;
        }
        std::vector<engine::Vec2> dealerPlaces;
        for (int seat = 0; seat < seatCount(); ++seat) {
            std::shared_ptr<engine::Node> panel = root->findByPath("seat_" + std::to_string(seat));
            if (!setSeatPanel(seat, panel)) {
                return false;
            }
            // Entry i is the position of seat i's panel, so the dealer marker has one place per
            // seat.
            dealerPlaces.push_back(panel->getPosition());
        }
        setBossMarker(root->findByPath("dealer"), dealerPlaces);
        setExitButton(root->findAs<engine::ui::Button>("menu/exit"));
        return true;
    }
    void onEnterTable() override { ++entered; }
    // Collects the opcodes the base passes on. A test compares the whole list, so the delivery
    // marker has to be left out or it would count as a table message.
    void onTableMessage(CPacket& packet) override {
        // The test's own end-of-delivery marker aside.
        if (packet.opcode() != OP_SC_UNUSED_235) {
            ownMessages.push_back(packet.opcode());
        }
    }
    void onLeaveTable() override { ++left; }
};

// The chat box's game-message line, as the table greets each user.
struct UserRecord {
    // The defaults let a test name only seat, id and nickname: {0, 7, "ann"} brings 1000 money, no
    // booked exit, voice 0, no photo and avatar 3.
    int32_t seat;
    uint32_t userId;
    std::string nickname;
    int64_t money = 1000;
    bool bookExit = false;
    int32_t voice = 0;
    int32_t hasPhoto = 0;
    int32_t avatar = 3;
};

// No record count is written: the first field is 0 even with three users, so the reader has to go
// on until the packet runs out. The literal values inside the loop are fields that no test here
// varies.
CPacket userList(int32_t boss, const std::vector<UserRecord>& users) {
    CPacket packet(OP_SC_ROOM_USER_LIST);
    packet.append<uint32_t>(0);
    packet.append<int32_t>(boss);
    for (const UserRecord& u : users) {
        packet.append<int32_t>(u.seat);
        packet.append<uint32_t>(u.userId);
        packet << u.nickname;
        packet.append<int64_t>(u.money);
        packet.append<bool>(u.bookExit);
        packet << std::string("text");
        packet.append<char>(1);
        packet.append<bool>(false);
        packet.append<int32_t>(u.voice);
        packet.append<char>(0);
        packet.append<int32_t>(u.hasPhoto);
        packet.append<int32_t>(u.avatar);
    }
    return packet;
}

// The amount is the new balance, not a difference: 4000 sent to a player holding 10 leaves 4000.
CPacket userMoney(uint32_t userId, int64_t money) {
    CPacket packet(OP_SC_ROOM_USER_MONEY);
    packet.append<uint32_t>(userId);
    packet.append<int64_t>(money);
    packet.append<int32_t>(0);
    packet.append<int32_t>(0);
    return packet;
}

// The last field is a seat number, not a user id: sending 0 moves the boss to seat 0.
CPacket userLeave(uint32_t userId, uint32_t newBoss) {
    CPacket packet(OP_SC_ROOM_USER_LEAVE);
    packet.append<uint32_t>(userId);
    packet.append<uint32_t>(0);
    packet.append<uint32_t>(newBoss);
    return packet;
}

class TableSceneTest : public ClientFixture {
protected:
    // Both registrations must come before changeScene(), which builds the scene from them. The
    // final forgetSent() drops what went out while connecting and entering.
    void SetUp() override {
        ClientFixture::SetUp();
        registerPopup(popup::kChatBox, [] { return std::make_shared<ChatProbe>(); });
        registerScene(kSceneHoldem, [] { return std::make_shared<FixtureTable>(); });
        main_->My_Infomation.userId = kLocalId;
        main_->m_Room.seatNumber = kLocalSeat;
        // The local player's list record carries voice 0, so a 1 in the seat record can only come
        // from this choice.
        main_->m_VoiceChoice = 1;
        connect();
        main_->changeScene(kSceneHoldem);
        ASSERT_NE(table(), nullptr) << "the fixture table did not build";
        forgetSent();
    }

    // Gives null both when there is no current scene and when it is of another type. panel()
    // dereferences the result unchecked, which is why SetUp asserts it first.
    FixtureTable* table() const { return dynamic_cast<FixtureTable*>(main_->GetCurrentScene()); }
    ChatProbe* chat() const {
        return dynamic_cast<ChatProbe*>(main_->GetUI_Ptr(popup::kChatBox).get());
    }
    const CSeatPanel& panel(int seat) const { return *table()->seatPanel(seat); }
    // Counts lines in the client's log instead of packets at the peer, so it needs no wait and can
    // also show that nothing was sent.
    size_t sendsOf(uint16_t opcode) const {
        return log_.count("SendPacket : " + std::to_string(opcode));
    }
    // The local player, another player with a photo and one without.
    void seatThree() {
        // Seat 1 stays empty although it is the boss seat. The three records differ in money,
        // booked exit, voice, photo and avatar, so a value landing in the wrong seat shows up.
        deliver(userList(1, {{0, 7, "ann", 5000, false, 0, 1, 4},
                             {kLocalSeat, kLocalId, "me", 2500, false, 0, 1, 2},
                             {3, 9, "bob", 120, true, 1, 0, 5}}));
    }
};

TEST_F(TableSceneTest, TheUserListSeatsEveryoneAndGreetsEachInOrder) {
    EXPECT_FALSE(panel(0).root->isVisible()) << "seats start hidden";
    seatThree();

    for (const auto& [seat, name, money] :
         {std::tuple{0, "ann", 5000}, std::tuple{kLocalSeat, "me", 2500},
          std::tuple{3, "bob", 120}}) {
        EXPECT_TRUE(panel(seat).root->isVisible()) << seat;
        EXPECT_EQ(panel(seat).m_Name->getString(), name);
        EXPECT_EQ(table()->seatRecord(seat)->money, money) << seat;
        EXPECT_EQ(panel(seat).m_UserMoney->getString(), toChipString(money, false)) << seat;
    }
    EXPECT_FALSE(panel(1).root->isVisible());
    EXPECT_TRUE(panel(3).m_BookExit->isVisible());
    // Avatar number 5 is written with two digits in the file name.
    EXPECT_EQ(panel(3).m_Avatar->getTextureName(), "Common/Avatar2/Vedad_avatar_05.png")
        << "no photo: the built-in avatar";
    EXPECT_EQ(table()->seatRecord(kLocalSeat)->voice, 1) << "the local voice choice wins";
    EXPECT_EQ(table()->seatRecord(3)->voice, 1);
    EXPECT_EQ(table()->bossSeat(), 1);

    // One seated notice with the local seat; a photo request for ann only.
    std::vector<CPacket> sent = sentSince(2);
    // Three users lead to two packets: bob has no photo, and the local player's own photo is not
    // requested although the record has one. The seated notice goes out after the list has been
    // handled.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].opcode(), OP_CS_PROFILE_PHOTO_REQ);
    EXPECT_EQ(sent[0].read<uint32_t>(), 7u);
    EXPECT_EQ(sent[1].opcode(), OP_CS_ROOM_SEATED);
    EXPECT_EQ(sent[1].read<int32_t>(), kLocalSeat);

    ASSERT_NE(chat(), nullptr);
    EXPECT_EQ(chat()->lines, (std::vector<std::string>{"[ann] Эрхэм  орлоо", "[me] Эрхэм  орлоо",
                                                       "[bob] Эрхэм  орлоо"}));
    EXPECT_EQ(chat()->colours[0], (engine::Color3B{188, 174, 163}));
}

TEST_F(TableSceneTest, ASeatOutsideTheTableIsDroppedAndNeverIndexes) {
    const std::string dropped = "outside the table's 4 seats; dropped";
    struct Case {
        const char* what;
        int32_t seat;
    };
    // Valid seats are 0 to 3, so 4 is the first one outside. The bad record comes first in each
    // list, which shows that it is read to its end before being dropped; otherwise the next one
    // would start at the wrong byte.
    for (const Case& c : {Case{"one past the last", 4}, Case{"negative", -1}, Case{"huge", 1 << 30},
                          Case{"lowest int", INT32_MIN}}) {
        SCOPED_TRACE(c.what);
        deliver(userList(0, {{c.seat, 55, "bad"}, {1, 56, "good", 300}}));
        EXPECT_EQ(table()->getUserSlotIndex(55), -1);
        EXPECT_EQ(panel(1).m_Name->getString(), "good") << "the records after it still count";
    }
    // Four deliveries of two records each give four greetings, one for each valid record.
    EXPECT_EQ(chat()->lines.size(), 4u) << "a dropped record greets nobody";

    table()->SetPlayerMoney(4, 1);
    table()->setBookExit(-1, true);
    table()->SetBoss(1);
    table()->SetBoss(9);
    EXPECT_EQ(table()->bossSeat(), 1);
    // All bits set is -1 when read as a signed seat number.
    deliver(userLeave(56, 0xFFFFFFFF));
    EXPECT_EQ(table()->bossSeat(), 1) << "a new boss outside the table is ignored";
    EXPECT_EQ(table()->seatRecord(4), nullptr);
    EXPECT_EQ(table()->seatPanel(-1), nullptr);

    // The local seat number comes from the server too.
    main_->m_Room.seatNumber = 7;
    // Seat 7 has no record to take the voice from, so the query gets no answer.
    deliver(CPacket(OP_SC_ROOM_VOICE_QUERY));
    EXPECT_EQ(sendsOf(OP_CS_ROOM_VOICE_INFO), 0u);
    EXPECT_TRUE(log_.mentions(dropped));
}

TEST_F(TableSceneTest, LeavingHidesTheSeatButKeepsItsRecord) {
    seatThree();
    deliver(userLeave(9, 0));
    EXPECT_FALSE(panel(3).root->isVisible());
    EXPECT_FALSE(panel(3).m_BookExit->isVisible());
    EXPECT_TRUE(panel(3).m_Cover->isVisible());
    EXPECT_EQ(table()->bossSeat(), 0);
    EXPECT_EQ(table()->getUserSlotIndex(9), 3) << "the record stays";
    // Users are looked up by their records, not by visible panels, so user 9 still resolves to
    // seat 3 after leaving.
    deliver(userMoney(9, 777));
    EXPECT_EQ(panel(3).m_UserMoney->getString(), toChipString(777, false))
        << "the hidden label is rewritten";
    EXPECT_EQ(table()->seatRecord(3)->money, 777);

    EXPECT_FALSE(inputPaused());
    // The local player's own leave ends the table instead of just hiding a seat: input is paused
    // and the lobby becomes the current scene id.
    deliver(userLeave(kLocalId, 0));
    EXPECT_TRUE(inputPaused());
    EXPECT_EQ(main_->m_CurSceneId, kSceneLobby) << "the switch follows on the next frame";
}

TEST_F(TableSceneTest, ExitWaitsForTheServersBookedExit) {
    seatThree();
    forgetSent();
    ASSERT_TRUE(engine::testing::tap(*table(), "menu/exit"));
    EXPECT_EQ(sentSince(1).back().opcode(), OP_CS_ROOM_EXIT);
    EXPECT_FALSE(engine::testing::tap(*table(), "menu/exit")) << "untouchable until answered";

    // Another player's booking marks that player's seat but does not release the local exit
    // button.
    CPacket otherBooked(OP_SC_ROOM_BOOK_EXIT);
    otherBooked.append<uint32_t>(7);
    otherBooked.append<bool>(true);
    deliver(otherBooked);
    EXPECT_TRUE(panel(0).m_BookExit->isVisible());
    EXPECT_FALSE(engine::testing::tap(*table(), "menu/exit"));

    CPacket booked(OP_SC_ROOM_BOOK_EXIT);
    booked.append<uint32_t>(kLocalId);
    booked.append<bool>(true);
    deliver(booked);
    EXPECT_TRUE(panel(kLocalSeat).m_BookExit->isVisible());
    EXPECT_TRUE(engine::testing::tap(*table(), "menu/exit"));
    // The first and last taps each sent a request; the two refused taps sent none.
    EXPECT_EQ(sendsOf(OP_CS_ROOM_EXIT), 2u);
}

TEST_F(TableSceneTest, TheLocalMoneyFollowsTheChannel) {
    seatThree();
    struct Case {
        int32_t channel;
        int64_t silver;
        int64_t money;
    };
    // Channel 0 updates silver, channel 1 updates money, and channel 2 leaves both at 10. The seat
    // record takes the 4000 in each case.
    for (const Case& c : {Case{0, 4000, 10}, Case{1, 10, 4000}, Case{2, 10, 10}}) {
        SCOPED_TRACE(c.channel);
        main_->m_Channel = c.channel;
        main_->My_Infomation.silver = 10;
        main_->My_Infomation.money = 10;
        deliver(userMoney(kLocalId, 4000));
        EXPECT_EQ(table()->seatRecord(kLocalSeat)->money, 4000);
        EXPECT_EQ(main_->My_Infomation.silver, c.silver);
        EXPECT_EQ(main_->My_Infomation.money, c.money);

        // The packet carries ann's id and name, yet the amount goes to the local balance: on
        // channel 0, silver goes from 4000 to 4005.
        CPacket added(OP_SC_ROOM_MONEY_ADD);
        added.append<uint32_t>(7);
        added << std::string("ann");
        added.append<int64_t>(5);
        deliver(added);
        EXPECT_EQ(main_->My_Infomation.silver, c.silver + (c.channel == 0 ? 5 : 0));
        EXPECT_EQ(main_->My_Infomation.money, c.money + (c.channel == 1 ? 5 : 0));
    }
    deliver(userMoney(12345, 1));  // nobody at the table: nothing changes
    EXPECT_EQ(table()->seatRecord(0)->money, 5000);
}

// A sum past the ends of int64 stays at the end it passed, whatever the server sends.
TEST_F(TableSceneTest, AnAddedAmountPastTheEndsOfTheBalanceIsHeldThere) {
    seatThree();
    main_->m_Channel = 1;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        int64_t before;
        int64_t amount;
        int64_t after;
    };
    // Signed overflow is undefined in C++, so the limit has to be checked before adding. The third
    // pair sums to exactly -1 and must not be clamped, however large its parts; the last sums to
    // -9322088404952246403, below the minimum.
    for (const Case& c : {Case{kMax - 1, 5, kMax}, Case{kMin + 1, -5, kMin}, Case{kMax, kMin, -1},
                          Case{-930628355735352334, -8391460049216894069, kMin}}) {
        SCOPED_TRACE(c.amount);
        main_->My_Infomation.money = c.before;
        CPacket added(OP_SC_ROOM_MONEY_ADD);
        added.append<uint32_t>(7);
        added << std::string("ann");
        added.append<int64_t>(c.amount);
        deliver(added);
        EXPECT_EQ(main_->My_Infomation.money, c.after);
    }
}

TEST_F(TableSceneTest, QueriesAnswerFromTheLocalSeat) {
    seatThree();
    forgetSent();
    CPacket changed(OP_SC_ROOM_USER_ID_CHANGE);
    changed.append<uint32_t>(9);
    changed.append<uint32_t>(90);
    deliver(changed);
    // Addressed to the new id 90, so it reaches seat 3 only if the id change was applied to the
    // record. Bob's voice was 1 before.
    CPacket voice(OP_SC_ROOM_VOICE_INFO);
    voice.append<uint32_t>(90);
    voice.append<int32_t>(0);
    deliver(voice);
    EXPECT_EQ(table()->getUserSlotIndex(90), 3);
    EXPECT_EQ(table()->seatRecord(3)->voice, 0);

    deliver(CPacket(OP_SC_ROOM_VOICE_QUERY));
    deliver(CPacket(OP_SC_ROOM_SLOT_QUERY));
    // The reply to the second query leaves last, on the same connection.
    ASSERT_TRUE(
        peer_->waitForPacket([](const CPacket& p) { return p.opcode() == OP_CS_ROOM_SLOT_REPLY; }));
    std::vector<CPacket> sent;
    for (const CPacket& packet : sentSince()) {
        if (packet.opcode() == OP_CS_ROOM_VOICE_INFO || packet.opcode() == OP_CS_ROOM_SLOT_REPLY) {
            sent.push_back(packet);
        }
    }
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].opcode(), OP_CS_ROOM_VOICE_INFO);
    EXPECT_EQ(sent[0].read<uint32_t>(), kLocalId);
    EXPECT_EQ(sent[0].read<int32_t>(), 1);
    EXPECT_EQ(sent[1].opcode(), OP_CS_ROOM_SLOT_REPLY);
    EXPECT_EQ(sent[1].read<int32_t>(), kLocalSeat);

    main_->SetInputEnable(false);
    deliver(CPacket(OP_SC_ROOM_MOVE_FAIL));
    EXPECT_FALSE(inputPaused());
}

TEST_F(TableSceneTest, AShortMessageKeepsWhatItAppliedAndDropsTheRest) {
    CPacket list = userList(0, {{0, 7, "ann"}, {1, 8, "cid"}});
    // Cut the second record inside its money.
    CPacket cut(OP_SC_ROOM_USER_LIST);
    // Records are applied one by one as they are read: ann is seated, while cid's seat and id
    // arrive whole but are not applied because the money is incomplete.
    cut.append(list.payload(), list.writePos() - 30);
    deliver(cut);
    EXPECT_EQ(table()->getUserSlotIndex(7), 0);
    EXPECT_EQ(table()->getUserSlotIndex(8), -1);

    CPacket photo(OP_SC_PROFILE_PHOTO);
    photo.append<uint32_t>(7);
    photo.append<int32_t>(0);
    // Had this 6 been applied, the avatar's file name would end in 06. It keeps the 03 from ann's
    // record, so nothing is applied before the size is checked.
    photo.append<int32_t>(6);
    photo.append<int32_t>(1000000);  // claims far more bytes than follow
    photo.append<uint32_t>(0);
    deliver(photo);
    EXPECT_TRUE(log_.mentions("(OP_SC_PROFILE_PHOTO) dropped"));
    EXPECT_EQ(panel(0).m_Avatar->getTextureName(), "Common/Avatar2/Vedad_avatar_03.png")
        << "the avatar stays as it was";
}

TEST_F(TableSceneTest, TheTablesHooksRunAtEnterOwnMessagesAndLeave) {
    FixtureTable* fixture = table();
    EXPECT_EQ(fixture->entered, 1);
    deliver(CPacket(OP_SC_ROOM_END_ROUND));
    deliver(userMoney(7, 1));
    EXPECT_EQ(fixture->ownMessages, std::vector<uint16_t>{OP_SC_ROOM_END_ROUND})
        << "the room messages stay with the base";

    // Holds the old scene alive across the change; otherwise the raw fixture pointer could dangle
    // when its leave count is read.
    std::shared_ptr<CUI_Base> keep = main_->m_CurScene;
    main_->changeScene(kSceneLobby);
    EXPECT_EQ(fixture->left, 1);
}

TEST_F(TableSceneTest, ATableWithoutADealerIgnoresTheBoss) {
    registerScene(kSceneBaccarat, [] {
        return std::make_shared<FixtureTable>(CTableScene::Rules{4, false, false});
    });
    main_->changeScene(kSceneBaccarat);
    ASSERT_NE(table(), nullptr);
    // The list names a boss and a booked exit, so their absence afterwards comes from the table's
    // rules and not from the data.
    deliver(userList(3, {{kLocalSeat, kLocalId, "me", 10, true}}));
    EXPECT_EQ(table()->bossSeat(), -1);
    EXPECT_FALSE(panel(kLocalSeat).m_BookExit->isVisible());

    // A layout with fewer seat panels than the table has seats builds no table.
    registerScene(kSceneBigTwo, [] {
        return std::make_shared<FixtureTable>(CTableScene::Rules{5, true, true});
    });
    main_->changeScene(kSceneBigTwo);
    EXPECT_EQ(main_->GetCurrentScene(), nullptr);
}

}  // namespace
