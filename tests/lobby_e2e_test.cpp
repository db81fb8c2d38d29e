// The lobby in the whole client, built from the shipped layout against the scripted peer: the
// room list and its pages, the enter rule, the stake filter, the seat details, quick join, the
// make-room and password dialogs, the jackpot digits, the tables that are not built yet, and
// the messages a broken or hostile server may send.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/global_message_texts.h"
#include "app/scene_ids.h"
#include "app/startup/back_key.h"
#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/result_codes.h"
#include "net/messages/room_messages.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "rules/stake_tables.h"
#include "scenes/lobby/lobby_holdem.h"
#include "tables/bigtwo/room_bigtwo.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Edition every stake table lookup here is made with. The lobby finds a table's stake from its
// money amounts, so the records built here must come from the edition the client uses, or it would
// not know their stakes.
constexpr int kEdition = 4;
// The id enterLobby gives the player. No seat built here uses it, so a message for 1 or 999 is
// somebody else's and one for 4711 is the player's own.
constexpr uint32_t kOwnId = 4711;
constexpr const char* kNotEnoughMoney = "게임머니가 부족합니다.";

// What the player brings into the lobby. Tests name only the fields they change, in declaration
// order as designated initializers require. The default balances lie above the 20,000,000 that
// stake index 1 asks for, so money stops nothing unless a test lowers it.
struct LobbyStart {
    int32_t gameKind = 6;
    // 1 is played with money and 0 with silver; in the test with 3 the room view has no pages at
    // all.
    int32_t channel = 1;
    int64_t money = 100'000'000;
    int64_t silver = 100'000'000;
    int32_t passwordRestriction = 0;
};

// A table of the current game at a stake level, open, with free seats, as the server lists it.
LobbyRoomRecord tableAt(int32_t gameKind, uint32_t roomId, int stakeIndex, uint16_t maxPlayers) {
    LobbyRoomRecord room;
    room.roomId = roomId;
    room.title = "table";
    room.maxPlayers = maxPlayers;
    // All three amounts come from one stake index, because the lobby turns stakeMoney back into an
    // index. A test may change enterMoney or limitMoney freely, but a stakeMoney outside the table
    // gets the whole record dropped.
    room.enterMoney = getRoomEnterMoney(gameKind, stakeIndex, kEdition);
    room.limitMoney = getRoomLimitMoney(gameKind, stakeIndex, kEdition);
    room.stakeMoney = getRoomStakeMoney(gameKind, stakeIndex, kEdition);
    // The server's own verdict. The lobby combines it with its seat and balance rule, so 1 here
    // does not yet mean the entry ends up enterable.
    room.enterable = 1;
    return room;
}

CPacket addRooms(std::vector<LobbyRoomRecord> rooms) {
    return LobbyAddRoom{std::move(rooms)}.packet();
}

// A taken seat with a known picture: kind 0 and index 3 are what the avatar test expects to see
// drawn as Vedad_avatar_03.png. A userId of 0 stands for an empty seat, so callers pass a nonzero
// id here.
RoomDetailSeat seated(uint32_t userId, const std::string& nickname, int64_t money) {
    return {
        .userId = userId, .nickname = nickname, .money = money, .avatarKind = 0, .avatarIndex = 3};
}

// Fixture that owns one whole client and brings it into the lobby. A test calls enterLobby first,
// because the other helpers dereference client_. It then sends server messages with deliver or
// send, and checks widgets, the lobby's entries and the requests the client sent.
class LobbyE2E : public ::testing::Test {
protected:
    // Plays only the version check over the wire, then writes the player's state directly and
    // switches scene, so no login is exchanged. An ASSERT in here ends only this function, which
    // is why callers wrap it in ASSERT_NO_FATAL_FAILURE. It may be called again within a test and
    // then starts a fresh client.
    void enterLobby(const LobbyStart& start = {}) {
        // Assigning the new harness alone would construct it while the old one still lives, so the
        // old one has to be destroyed first.
        client_.reset();  // one harness at a time
        client_ = std::make_unique<ClientHarness>();
        ClientHarness& client = *client_;
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
        client.send(entry_messages::versionCheck(0));
        // Popup and scene are both awaited, since the scene id may be set before its login window
        // is up. The popup is tested for null before it is asked whether it is visible.
        ASSERT_TRUE(client.advanceUntil([&] {
            return client.main().m_CurSceneId == kSceneLogin && client.popup(popup::kLogIn) &&
                   client.popup(popup::kLogIn)->isVisible();
        })) << client.describe();
        CGameMain& main = client.main();
        // Player, game and channel are written before the scene change, so the lobby already finds
        // them when it is built.
        main.My_Infomation.userId = kOwnId;
        main.My_Infomation.nickname = "me";
        main.My_Infomation.money = start.money;
        main.My_Infomation.silver = start.silver;
        main.m_GameKind = start.gameKind;
        main.m_Channel = start.channel;
        main.m_RoomPasswordRestriction = start.passwordRestriction;
        // As the channel screen's request leaves it.
        main.SetInputEnable(false);
        main.setNextScene(kSceneLobby);
        // Until the scene has really changed, lobby() returns null, and the helpers that go
        // through it would dereference that.
        ASSERT_TRUE(client.advanceUntil([&] { return lobby() != nullptr; })) << client.describe();
        // The silver query is one of the lobby's requests on entering. Waiting for it means the
        // lobby has begun talking to the server before a test sends anything.
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_SILVER_QUERY)) << client.describe();
    }

    ClientHarness& client() { return *client_; }
    CGameMain& main() { return client_->main(); }
    // Null while any other scene is current, so it serves both as accessor and as the condition
    // for having arrived in the lobby.
    CLobby_Holdem* lobby() const {
        return dynamic_cast<CLobby_Holdem*>(client_->main().GetCurrentScene());
    }
    // In the money and silver channels page 0 is the make-room page and the listed tables follow
    // from page 1. The pointer is null if the widget is missing or is not a page view.
    std::shared_ptr<engine::ui::PageView> roomPages() const {
        return std::dynamic_pointer_cast<engine::ui::PageView>(client_->find("PageView_Room"));
    }
    // Page 0 stands for all stakes and page k for stake index k - 1, so page 2 filters on index 1.
    // Each page carries its own quick_join button.
    std::shared_ptr<engine::ui::PageView> stakePages() const {
        return std::dynamic_pointer_cast<engine::ui::PageView>(client_->find("PageView_SeedMoney"));
    }

    // Sends a message and runs frames until the lobby has read it (the next message sent after
    // it, a silver reply, has come through too).
    void deliver(const CPacket& packet) {
        // Static, so the value goes on rising through all tests of the process: the first call
        // waits for 2, the next for 3. No value comes twice, so an earlier reply cannot end the
        // wait too soon.
        static int64_t marker = 1;
        client_->send(packet);
        const int64_t expected = ++marker;
        // Messages are read in the order sent, so once this balance shows up the packet before it
        // has been handled, even if it was ignored. The price is that the player's silver is
        // overwritten; a test that checks a silver amount uses send instead.
        client_->send(SilverReply{expected}.packet());
        ASSERT_TRUE(client_->advanceUntil([&] { return main().My_Infomation.silver == expected; }))
            << client_->describe();
    }

    // The room ids of the table pages, in page order.
    std::vector<uint32_t> pageRoomIds() const {
        std::vector<uint32_t> ids;
        const auto& pages = roomPages()->getPages();
        // Starts behind the make-room page. With no pages at all the loop does not run and the
        // list is empty.
        for (size_t i = 1; i < pages.size(); ++i) {
            // The pointer form of any_cast gives null instead of throwing when a page holds no
            // uint32_t. Such a page is reported as 0 and so fails the comparison with the expected
            // ids.
            const auto* id = std::any_cast<uint32_t>(&pages[i]->getUserData());
            ids.push_back(id ? *id : 0);
        }
        return ids;
    }

    std::shared_ptr<engine::ui::Widget> page(size_t index) const {
        return roomPages()->getPage(index);
    }

    // Scrolls without a touch and runs one frame, after which the selection and the detailed or
    // compact look can be checked. The seat request may take longer to reach the peer, so tests
    // wait for it separately.
    void turnTo(size_t index) {
        roomPages()->scrollToPage(index);
        client_->advance(1);
    }

    // The lobby's own entry, or null when the id is not listed. Tests look it up again after each
    // message rather than keep it, since messages may add or remove entries.
    ListBoxItem_Room* room(uint32_t roomId) { return lobby()->GetRoom(roomId); }

    // Empty until enterLobby has run, and destroyed with the fixture at the end of each test.
    std::unique_ptr<ClientHarness> client_;
};

// ---- the enter rule --------------------------------------------------------------------------

TEST_F(LobbyE2E, TheEnterRuleWeighsSeatsAndBalanceOnEveryBalanceChange) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    constexpr int64_t kBalance = 10'000;
    // A table is open when a seat is free, the balance reaches the enter money and does not exceed
    // the limit; both bounds are inclusive and a limit of 0 or less does not count. With 10,000 a
    // limit of 10,000 passes and 9,999 fails, while an enter money of 10,000 passes and 10,001
    // fails.
    const struct Case {
        const char* what;
        uint16_t players, maxPlayers;
        int64_t enter, limit;
        bool enterable;
    } cases[] = {
        {"exactly at the limit", 1, 9, 5'000, 10'000, true},
        {"one above the limit", 1, 9, 5'000, 9'999, false},
        {"a limit of 0 never blocks", 1, 9, 5'000, 0, true},
        {"a negative limit is no limit", 1, 9, 5'000, -1, true},
        {"exactly the enter money", 1, 9, 10'000, 0, true},
        {"one below the enter money", 1, 9, 10'001, 0, false},
        {"a full table", 9, 9, 0, 0, false},
        {"one seat left", 8, 9, 0, 0, true},
    };
    std::vector<LobbyRoomRecord> records;
    uint32_t id = 100;
    for (const Case& c : cases) {
        // Ids run from 100 in the order of the cases. Stake index 0 keeps a known stakeMoney, so
        // the record is accepted although its enter and limit money are replaced below.
        LobbyRoomRecord record = tableAt(6, id++, 0, c.maxPlayers);
        record.players = c.players;
        record.enterMoney = c.enter;
        record.limitMoney = c.limit;
        records.push_back(record);
    }
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms(records)));
    // The tables arrived while the balance was 100,000,000, far above the first case's limit of
    // 10,000. Only a fresh weighing of every entry on this message can turn that case to
    // enterable.
    ASSERT_NO_FATAL_FAILURE(deliver(UserMoney{.result = 0, .money = kBalance}.packet()));
    // Starts the ids over, so the second walk pairs each case with the record built from it.
    id = 100;
    for (const Case& c : cases) {
        ListBoxItem_Room* entry = room(id++);
        ASSERT_NE(entry, nullptr) << c.what;
        EXPECT_EQ(entry->enterable, c.enterable) << c.what;
    }
}

// The server's verdict stands when a table arrives, and the money rule can only take it away.
TEST_F(LobbyE2E, AnArrivingTableKeepsTheServersNoAndAddsTheMoneyRule) {
    // With 30,000 the three tables separate the causes: the first is refused by the server alone,
    // the second asks for 30,001 and fails by one, and the third passes both checks.
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1, .money = 30'000}));
    LobbyRoomRecord refused = tableAt(6, 1, 0, 9);
    refused.enterable = 0;
    LobbyRoomRecord tooPoor = tableAt(6, 2, 0, 9);
    tooPoor.enterMoney = 30'001;
    LobbyRoomRecord open = tableAt(6, 3, 0, 9);
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({refused, tooPoor, open})));
    EXPECT_FALSE(room(1)->enterable);
    EXPECT_FALSE(room(2)->enterable);
    EXPECT_TRUE(room(3)->enterable);
    // The page's "play" follows the entry.
    EXPECT_FALSE(page(1)->findAs<engine::ui::Button>("bg_room/play")->isEnabled());
    // Tables get pages in arrival order behind the make-room page, so the third table sits on page
    // 3.
    EXPECT_TRUE(page(3)->findAs<engine::ui::Button>("bg_room/play")->isEnabled());
}

// ---- pages, labels, the stake filter ---------------------------------------------------------

TEST_F(LobbyE2E, ATablePageShowsItsStakeAndBuyInAndTheMakeRoomPageComesFirst) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 7, 1, 9)})));
    // One make-room page and one table page.
    ASSERT_EQ(roomPages()->getPageCount(), 2u);
    EXPECT_EQ(page(0)->getName(), "MakeRoom_Holdem");
    EXPECT_TRUE(page(0)->findByPath("make_room"));
    const auto& table = *page(1);
    EXPECT_EQ(table.getName(), "room_info");
    // Hold'em: small and big blind; the buy-in has no upper end in this edition.
    EXPECT_EQ(table.findAs<engine::ui::Text>("bg_room/bg_stakes/stakes")->getString(),
              "100,000/200,000");
    EXPECT_EQ(table.findAs<engine::ui::Text>("bg_room/bg_money/money")->getString(), "20,000,000~");
    // Channel 1 is played with money.
    EXPECT_FALSE(client().find("top_cover/channel_0")->isVisible());
    // Exactly one of the two channel marks may show; which one follows from m_Channel.
    EXPECT_TRUE(client().find("top_cover/channel_1")->isVisible());
    EXPECT_EQ(client().find("bottom_cover/money")->isVisible(), true);
}

// The filter decides only which tables get a page. The lobby keeps the whole list, and the test
// checks that by adding a table that the filter hides and finding it in its place once the filter
// is off.
TEST_F(LobbyE2E, TheStakeFilterShowsOneStakeAndGoingBackShowsEveryTableOnceInArrivalOrder) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(
        deliver(addRooms({tableAt(6, 1, 0, 9), tableAt(6, 2, 1, 9), tableAt(6, 3, 2, 9),
                          tableAt(6, 4, 1, 9), tableAt(6, 5, 0, 9)})));
    // Stake indexes are 0, 1, 2, 1, 0 for ids 1 to 5, so filtering on index 1 must leave exactly 2
    // and 4.
    ASSERT_THAT(pageRoomIds(), ElementsAre(1u, 2u, 3u, 4u, 5u));

    // Two taps go from page 0, all stakes, over page 1, stake index 0, to page 2, stake index 1.
    ASSERT_TRUE(client().tap("bottom_cover/right_scroll")) << client().describe();
    ASSERT_TRUE(client().tap("bottom_cover/right_scroll")) << client().describe();
    client().advance(1);
    // Asked of the class, not of an instance, so the remembered page does not belong to one lobby
    // scene. The same call must give 0 again after the two taps back.
    EXPECT_EQ(CLobby_Holdem::rememberedStakePage(), 2);
    EXPECT_THAT(pageRoomIds(), ElementsAre(2u, 4u)) << "page 2 is stake index 1";
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(client().find("bottom_cover/buy_in"))
                  ->getString(),
              "20,000,000~");
    // A table arriving under the filter gets a page only when it has the filtered stake.
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 6, 0, 9), tableAt(6, 7, 1, 9)})));
    // Table 6 has stake index 0 and gets no page now; table 7 has index 1 and is appended behind
    // 4.
    EXPECT_THAT(pageRoomIds(), ElementsAre(2u, 4u, 7u));

    ASSERT_TRUE(client().tap("bottom_cover/left_sroll"));
    ASSERT_TRUE(client().tap("bottom_cover/left_sroll"));
    client().advance(1);
    EXPECT_EQ(CLobby_Holdem::rememberedStakePage(), 0);
    // Table 6 appears here for the first time, between 5 and 7, so the pages are made again from
    // the list and not merely added to.
    EXPECT_THAT(pageRoomIds(), ElementsAre(1u, 2u, 3u, 4u, 5u, 6u, 7u));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(client().find("bottom_cover/buy_in"))
                  ->getString(),
              "");
}

// The first turn to a table fetches its seats and later turns reuse them. Being added to the list
// is not enough to cause a request.
TEST_F(LobbyE2E, TurningToATablePageAsksForItsSeatsOnlyTheFirstTime) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 11, 0, 9), tableAt(6, 12, 0, 9)})));
    EXPECT_EQ(client().sendAttempts(OP_CS_ROOM_DETAIL), 0u) << "no page turned yet";

    turnTo(1);
    EXPECT_EQ(lobby()->selectedRoomId(), 11u);
    EXPECT_TRUE(page(1)->findByPath("bg_room")->isVisible());
    EXPECT_FALSE(page(1)->findByPath("bg_small")->isVisible());
    turnTo(2);
    EXPECT_FALSE(page(1)->findByPath("bg_room")->isVisible()) << "the page left goes compact";
    EXPECT_TRUE(page(1)->findByPath("bg_small")->isVisible());
    // A second visit to table 11 and a stop on the make-room page: neither may send a request, and
    // the make-room page leaves the selection at 0, meaning no table.
    turnTo(1);
    turnTo(0);
    EXPECT_EQ(lobby()->selectedRoomId(), 0u);
    turnTo(2);
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_ROOM_DETAIL, 2));
    // A few more frames after the second request, so that a surplus third one would have time to
    // appear before the count is checked.
    client().advance(5);
    std::vector<uint32_t> asked;
    for (CPacket request : client().sent(OP_CS_ROOM_DETAIL)) {
        asked.push_back(RoomDetailRequest::read(request)->roomId);
    }
    // Each table once, in the order of first visits, although page 1 was shown twice.
    EXPECT_THAT(asked, ElementsAre(11u, 12u));
    EXPECT_EQ(client().sendAttempts(OP_CS_ROOM_DETAIL), 2u);
}

TEST_F(LobbyE2E, TheArrowsBesideThePagesTurnThemAsADragDoes) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 13, 0, 9)})));
    // The chat box opens over the left edge on the first visit; slide it away first.
    if (client().popup(popup::kChatBox) && client().popup(popup::kChatBox)->isVisible()) {
        ASSERT_TRUE(client().tapInPopup(popup::kChatBox, "bg/close_chat"));
        // Gives the closing chat box time to slide out; while it covers the left edge it would
        // take the tap meant for room_prev.
        client().advance(12);
    }
    // A tap counts as successful as long as the button can be hit. At either end it is still
    // accepted and simply leaves the index where it is.
    ASSERT_TRUE(client().tap("room_prev"));
    EXPECT_EQ(roomPages()->getCurrentPageIndex(), 0) << "nothing before the first page";
    ASSERT_TRUE(client().tap("room_next"));
    EXPECT_EQ(roomPages()->getCurrentPageIndex(), 1);
    EXPECT_EQ(lobby()->selectedRoomId(), 13u);
    // An arrow has to lead to the same selection and seat request as a turn made by scrolling.
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_ROOM_DETAIL));
    ASSERT_TRUE(client().tap("room_next"));
    EXPECT_EQ(roomPages()->getCurrentPageIndex(), 1) << "nothing after the last page";
    ASSERT_TRUE(client().tap("room_prev"));
    EXPECT_EQ(roomPages()->getCurrentPageIndex(), 0);
    EXPECT_EQ(lobby()->selectedRoomId(), 0u);
}

TEST_F(LobbyE2E, TheSeatDetailsFillThePanelsAndAnEmptiedSeatResetsItsAvatar) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    // Two seats, both taken, and refused by the server: when a seat comes free later, the entry
    // must open again in spite of that first no.
    LobbyRoomRecord full = tableAt(6, 21, 0, 2);
    full.players = 2;
    full.enterable = 0;
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({full})));
    turnTo(1);
    ASSERT_NO_FATAL_FAILURE(deliver(
        RoomDetail{.roomId = 21, .seats = {seated(501, "alice", 1'234'567), seated(502, "bob", 50)}}
            .packet()));
    // Holds a plain reference, which is good only as long as the page itself stays. Nothing in
    // this test changes the list or the filter after this point, so the page is not replaced.
    const engine::Node& detailed = *page(1)->findByPath("bg_room");
    // For this Hold'em table the tag of a seat panel is the seat's index in the message.
    EXPECT_TRUE(detailed.getChildByTag(0)->isVisible());
    EXPECT_EQ(detailed.getChildByTag(0)->findAs<engine::ui::Text>("nick")->getString(), "alice");
    EXPECT_EQ(detailed.getChildByTag(0)->findAs<engine::ui::Text>("money")->getString(),
              "1,234,567");
    EXPECT_FALSE(room(21)->enterable) << "two of two seats taken";

    // userId 0 marks the second seat as empty. The player count is taken from the seats, so it
    // drops from 2 to 1, and the enter rule is weighed again with it.
    ASSERT_NO_FATAL_FAILURE(
        deliver(RoomDetail{.roomId = 21, .seats = {seated(501, "alice", 1'234'567), {.userId = 0}}}
                    .packet()));
    EXPECT_FALSE(detailed.getChildByTag(1)->isVisible());
    EXPECT_EQ(room(21)->players, 1);
    // Both avatar fields must go back to -1, or the next player in this seat would appear with
    // bob's picture.
    EXPECT_EQ(room(21)->seats[1].avatarKind, -1);
    EXPECT_EQ(room(21)->seats[1].avatarIndex, -1);
    EXPECT_TRUE(room(21)->enterable) << "a seat came free";
    EXPECT_TRUE(page(1)->findAs<engine::ui::Button>("bg_room/play")->isEnabled());
}

TEST_F(LobbyE2E, DeletingTheCurrentTableLeavesTheNextCurrentPageDetailed) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(
        deliver(addRooms({tableAt(6, 31, 0, 9), tableAt(6, 32, 0, 9), tableAt(6, 33, 0, 9)})));
    // Page 2 holds table 32, so the table deleted next is the one selected, and its seat request
    // has already been sent.
    turnTo(2);
    ASSERT_NO_FATAL_FAILURE(deliver(LobbyDelRoom{32}.packet()));
    EXPECT_THAT(pageRoomIds(), ElementsAre(31u, 33u));
    EXPECT_EQ(room(32), nullptr);
    // The index is read after the removal, because the page view may have moved it when the page
    // went away.
    const auto current = page(static_cast<size_t>(roomPages()->getCurrentPageIndex()));
    ASSERT_NE(current, nullptr);
    ASSERT_NE(current->getName(), "MakeRoom_Holdem");
    EXPECT_TRUE(current->findByPath("bg_room")->isVisible());
    EXPECT_FALSE(current->findByPath("bg_small")->isVisible());
    // It is the selected table now, and its seats are asked for.
    EXPECT_EQ(lobby()->selectedRoomId(), 33u);
    // The first request came from turning to table 32. The second must come from the deletion
    // alone, without any turn by the player, and is therefore the last one sent.
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_ROOM_DETAIL, 2));
    CPacket asked = client().sent(OP_CS_ROOM_DETAIL).back();
    EXPECT_EQ(RoomDetailRequest::read(asked)->roomId, 33u);
    // An unknown id changes nothing.
    ASSERT_NO_FATAL_FAILURE(deliver(LobbyDelRoom{999}.packet()));
    EXPECT_THAT(pageRoomIds(), ElementsAre(31u, 33u));
}

// In a two-seat Big Two game the second player sits opposite, so seat index 1 is drawn at tag 2
// and not at tag 1. Both the detailed and the compact page must apply this mapping and hide the
// side places.
TEST_F(LobbyE2E, ATwoSeatBigTwoTableDrawsItsSecondPlayerAcrossTheTable) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.gameKind = 7, .channel = 1}));
    LobbyRoomRecord two = tableAt(7, 41, 0, 2);
    two.players = 2;
    // The record already names who is seated, while names and money come only with the seat
    // details.
    two.seatUserIds = {601, 602};
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({two})));
    EXPECT_EQ(page(0)->getName(), "MakeRoom_BigTwo");
    turnTo(1);
    ASSERT_NO_FATAL_FAILURE(deliver(
        RoomDetail{.roomId = 41, .seats = {seated(601, "south", 10), seated(602, "north", 20)}}
            .packet()));
    const engine::Node& detailed = *page(1)->findByPath("bg_room");
    EXPECT_EQ(detailed.getChildByTag(2)->findAs<engine::ui::Text>("nick")->getString(), "north");
    EXPECT_TRUE(detailed.getChildByTag(2)->isVisible());
    // Places 1 and 3 are the sides; 11 and 13 have to disappear along with them.
    for (int sideTag : {1, 3, 11, 13}) {
        EXPECT_FALSE(detailed.getChildByTag(sideTag)->isVisible()) << "tag " << sideTag;
    }
    const engine::Node& compact = *page(1)->findByPath("bg_small");
    EXPECT_FALSE(compact.getChildByTag(1)->isVisible());
    EXPECT_FALSE(compact.getChildByTag(3)->isVisible());
    EXPECT_TRUE(compact.getChildByTag(2)->isVisible());
    // Big Two has no jackpot.
    EXPECT_FALSE(client().find("jackpot")->isVisible());
    // Big Two has one stake amount instead of a pair of blinds, and its text lies directly under
    // bg_room, not in bg_stakes as on the Hold'em page.
    EXPECT_STREQ(page(1)->findAs<engine::ui::Text>("bg_room/stakes")->getString().c_str(),
                 "100,000");
}

// ---- quick join --------------------------------------------------------------------------------

TEST_F(LobbyE2E, QuickJoinChecksTheBalanceAndAsksForAnyTableOrOneStake) {
    // On the all-stakes page a balance of 1 is enough and 0 is not. On a stake's page the balance
    // must reach its enter money: for index 1, 19,999,999 gives the toast and 20,000,000 sends the
    // request.
    const struct Case {
        const char* what;
        int64_t money;
        int rightTaps;  // the stake page: 0 all stakes, k stake index k - 1
        const char* toast;
        uint16_t sent;  // 0: nothing
        int32_t stakeIndex;
    } cases[] = {
        {"no money", 0, 0, kNotEnoughMoney, 0, 0},
        {"any table", 1, 0, nullptr, OP_CS_QUICK_JOIN_ANY, 0},
        {"below the stake's enter money", 19'999'999, 2, kNotEnoughMoney, 0, 0},
        {"enough for stake index 1", 20'000'000, 2, nullptr, OP_CS_QUICK_JOIN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, so toasts and sent requests start from nothing and the exact
        // comparisons below hold.
        ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1, .money = c.money}));
        for (int i = 0; i < c.rightTaps; ++i) {
            ASSERT_TRUE(client().tap("bottom_cover/right_scroll"));
        }
        client().advance(1);
        // The button belongs to the stake page that is showing, so it is looked up on that page
        // and not by a path from the scene.
        auto current = stakePages()->getPage(static_cast<size_t>(c.rightTaps));
        ASSERT_TRUE(client().tap(*current, "quick_join")) << client().describe();
        client().advance(2);
        if (c.toast != nullptr) {
            EXPECT_THAT(client().toasts(), ElementsAre(c.toast));
            // A refused case may send neither kind of request, not just avoid the one that fits
            // its page.
            EXPECT_EQ(client().sendAttempts(OP_CS_QUICK_JOIN_ANY), 0u);
            EXPECT_EQ(client().sendAttempts(OP_CS_QUICK_JOIN), 0u);
            continue;
        }
        ASSERT_TRUE(client().advanceUntilSent(c.sent));
        if (c.sent == OP_CS_QUICK_JOIN) {
            CPacket request = client().sent(OP_CS_QUICK_JOIN).front();
            // Page 2 has to arrive as index 1; the request counts stakes without the all-stakes
            // page.
            EXPECT_EQ(QuickJoinRequest::read(request)->stakeIndex, c.stakeIndex);
        }
        // Input waits for the answer.
        EXPECT_FALSE(client().tap(*current, "quick_join"));
    }
}

// When no table is free, the client itself follows up with a make-room request. It uses the
// filtered stake, nine seats and no password, and the dialog is not needed for it.
TEST_F(LobbyE2E, QuickJoinWithoutATableMakesOneAtTheFilteredStake) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1, .money = 60'000'000}));
    ASSERT_TRUE(client().tap("bottom_cover/right_scroll"));
    ASSERT_TRUE(client().tap("bottom_cover/right_scroll"));
    client().advance(1);
    ASSERT_TRUE(client().tap(*stakePages()->getPage(2), "quick_join"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_QUICK_JOIN));
    // The balance of 60,000,000 covers the 20,000,000 for index 1, so this answer leads to a
    // request and not to a refusal.
    client().send(QuickJoinNoRoom{}.packet());
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_MAKE_ROOM)) << client().describe();
    CPacket request = client().sent(OP_CS_MAKE_ROOM).front();
    const std::optional<MakeRoomRequest> make = MakeRoomRequest::read(request);
    ASSERT_TRUE(make);
    EXPECT_EQ(make->stakeIndex, 1);
    EXPECT_EQ(make->maxPlayers, 9);
    EXPECT_EQ(make->password, "");
}

// A make-room request the balance refuses sends nothing: input must not stay locked.
TEST_F(LobbyE2E, QuickJoinWithoutATableThatTheBalanceRefusesGivesInputBack) {
    // 1,000 is more than 0, so the quick join itself goes out from the all-stakes page, yet it is
    // too little for making a table afterwards.
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1, .money = 1'000}));
    ASSERT_TRUE(client().tap(*stakePages()->getPage(0), "quick_join"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_QUICK_JOIN_ANY));
    // deliver returns only after the reply has been handled, so the count of 0 below cannot merely
    // mean that the client has not got to it yet.
    ASSERT_NO_FATAL_FAILURE(deliver(QuickJoinNoRoom{}.packet()));
    EXPECT_EQ(client().sendAttempts(OP_CS_MAKE_ROOM), 0u);
    EXPECT_FALSE(client().toasts().empty());
    EXPECT_TRUE(client().tap("bottom_cover/right_scroll")) << "input is back";
}

// ---- the make-room dialog ---------------------------------------------------------------------

class MakeRoomE2E : public LobbyE2E {
protected:
    // Taps the button on page 0 and runs one frame for the dialog to come up. It fits channels
    // played with money; in the silver channel the same button sends the request at once and opens
    // no dialog.
    void openDialog() {
        ASSERT_TRUE(client().tap(*page(0), "make_room")) << client().describe();
        client().advance(1);
        ASSERT_TRUE(dialog() && dialog()->isVisible()) << client().describe();
    }
    // Looked up on every call and null until the dialog has been opened once. After a cancel it is
    // still there but not visible.
    std::shared_ptr<engine::Node> dialog() { return client().popup(popup::kMakeRoom); }
    std::shared_ptr<engine::ui::CheckBox> box(const char* path) {
        return dialog()->findAs<engine::ui::CheckBox>(path);
    }
    std::shared_ptr<engine::ui::Button> make() {
        return dialog()->findAs<engine::ui::Button>("make");
    }
    // The latest request, so a test that makes two rooms sees the second. It gives nullopt both
    // when none was sent and when the last one does not read.
    std::optional<MakeRoomRequest> lastMakeRequest() {
        std::vector<CPacket> sent = client().sent(OP_CS_MAKE_ROOM);
        if (sent.empty()) {
            return std::nullopt;
        }
        return MakeRoomRequest::read(sent.back());
    }
    // The state a freshly opened dialog must have: the second stake box chosen, the first one
    // hidden, no password.
    void expectDefaults() {
        EXPECT_TRUE(box("Node_betIndex/CheckBox_2")->isSelected());
        // The chosen box is disabled, which is what makes the boxes behave like radio buttons: the
        // choice can be moved but not clicked away.
        EXPECT_FALSE(box("Node_betIndex/CheckBox_2")->isEnabled());
        EXPECT_FALSE(box("Node_betIndex/CheckBox_1")->isVisible());
        for (const char* other : {"Node_betIndex/CheckBox_3", "Node_betIndex/CheckBox_4"}) {
            EXPECT_FALSE(box(other)->isSelected()) << other;
            EXPECT_TRUE(box(other)->isEnabled()) << other;
        }
        EXPECT_FALSE(box("CheckBox_PWD")->isSelected());
        auto field = dialog()->findAs<engine::ui::TextField>("edit_PassWord");
        EXPECT_EQ(field->getString(), "");
        // The field accepts text only after CheckBox_PWD has been ticked, so tests tap that box
        // before they type.
        EXPECT_FALSE(field->isEnabled());
    }
};

TEST_F(MakeRoomE2E, TheDialogOpensWithItsDefaultsEveryTimeAndStakesAreRadioButtons) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    ASSERT_NO_FATAL_FAILURE(expectDefaults());
    EXPECT_FALSE(dialog()->findByPath("Node_LimitPlayer")->isVisible()) << "Hold'em";
    EXPECT_TRUE(dialog()->findByPath("bg_holdem")->isVisible());
    EXPECT_FALSE(dialog()->findByPath("bg_bigtwo")->isVisible());

    // Choosing another box must do four things: select and lock the new one, and clear and unlock
    // the old one.
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "Node_betIndex/CheckBox_3"));
    EXPECT_TRUE(box("Node_betIndex/CheckBox_3")->isSelected());
    EXPECT_FALSE(box("Node_betIndex/CheckBox_3")->isEnabled());
    EXPECT_FALSE(box("Node_betIndex/CheckBox_2")->isSelected());
    EXPECT_TRUE(box("Node_betIndex/CheckBox_2")->isEnabled());
    EXPECT_FALSE(client().tapInPopup(popup::kMakeRoom, "Node_betIndex/CheckBox_3"))
        << "a selected radio button cannot be clicked again";
    // Stake, tick and password are all changed before the cancel, so the second check of the
    // defaults proves that opening resets them.
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "CheckBox_PWD"));
    ASSERT_TRUE(client().typeInPopup(popup::kMakeRoom, "edit_PassWord", "pw1"));

    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "cancel"));
    EXPECT_FALSE(dialog()->isVisible());
    ASSERT_NO_FATAL_FAILURE(openDialog());
    ASSERT_NO_FATAL_FAILURE(expectDefaults());
}

TEST_F(MakeRoomE2E, MakeSendsTheChosenStakeAndPassword) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "Node_betIndex/CheckBox_4"));
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "CheckBox_PWD"));
    ASSERT_TRUE(client().typeInPopup(popup::kMakeRoom, "edit_PassWord", "dragon"));
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "make"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_MAKE_ROOM));
    const std::optional<MakeRoomRequest> request = lastMakeRequest();
    ASSERT_TRUE(request);
    // The stake index comes from the box's tag, not from the number in its name: CheckBox_2
    // carries tag 1.
    EXPECT_EQ(request->stakeIndex, box("Node_betIndex/CheckBox_4")->getTag());
    EXPECT_EQ(request->password, "dragon");
    EXPECT_EQ(request->maxPlayers, 9);
    // The password must not be found in readable form in what the harness looks through; an empty
    // result means no place was found.
    EXPECT_THAT(client().whereInTheClear("dragon"), ::testing::IsEmpty());
}

TEST_F(MakeRoomE2E, MakeIsEnabledOnlyWhileTheMoneyReachesTheStakesEnterMoney) {
    const int64_t enter = getRoomEnterMoney(6, 1, kEdition);  // the default box's stake
    // One below and exactly at the enter money, so the bound is inclusive. Each pair gets its own
    // client, since the balance is set on entering.
    for (const auto& [money, enabled] : {std::pair{enter - 1, false}, std::pair{enter, true}}) {
        SCOPED_TRACE(money);
        ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1, .money = money}));
        ASSERT_NO_FATAL_FAILURE(openDialog());
        // Guards the expectation above: the two balances were worked out for stake index 1 and
        // would mean nothing if the default box stood for another stake.
        ASSERT_EQ(box("Node_betIndex/CheckBox_2")->getTag(), 1);
        EXPECT_EQ(make()->isEnabled(), enabled);
        // A tap on a disabled button is reported as false, so the tap's result has to match the
        // enabled state.
        EXPECT_EQ(client().tapInPopup(popup::kMakeRoom, "make"), enabled);
    }
}

TEST_F(MakeRoomE2E, BigTwoTablesHaveTwoSeatsUnlessFourAreChosen) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.gameKind = 7, .channel = 1}));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    EXPECT_TRUE(dialog()->findByPath("Node_LimitPlayer")->isVisible());
    EXPECT_TRUE(dialog()->findByPath("bg_bigtwo")->isVisible());
    EXPECT_FALSE(dialog()->findByPath("bg_holdem")->isVisible());
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "make"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_MAKE_ROOM));
    EXPECT_EQ(lastMakeRequest()->maxPlayers, 2);

    // The reply has not come: the next try needs input back.
    main().SetInputEnable(true);
    // Moving the choice to the second box must clear and unlock the first, as with the stakes; the
    // request then says 4 seats instead of 2.
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "Node_LimitPlayer/CheckBox_2"));
    EXPECT_FALSE(box("Node_LimitPlayer/CheckBox_1")->isSelected());
    EXPECT_TRUE(box("Node_LimitPlayer/CheckBox_1")->isEnabled());
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "make"));
    // Waits for two in total, because the earlier request still counts.
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_MAKE_ROOM, 2));
    EXPECT_EQ(lastMakeRequest()->maxPlayers, 4);
}

TEST_F(MakeRoomE2E, WithThePasswordRestrictionTheRoomIsMadeWithoutOne) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1, .passwordRestriction = 1}));
    ASSERT_NO_FATAL_FAILURE(openDialog());
    // With the restriction neither the tick box nor the field may react, while the make button
    // still works and sends an empty password.
    EXPECT_FALSE(client().tapInPopup(popup::kMakeRoom, "CheckBox_PWD"));
    EXPECT_FALSE(client().typeInPopup(popup::kMakeRoom, "edit_PassWord", "x"));
    ASSERT_TRUE(client().tapInPopup(popup::kMakeRoom, "make"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_MAKE_ROOM));
    EXPECT_EQ(lastMakeRequest()->password, "");
}

TEST_F(LobbyE2E, InTheSilverChannelMakeRoomAsksTheServerDirectly) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 0}));
    EXPECT_FALSE(client().find("top_cover/channel_1")->isVisible());
    EXPECT_FALSE(client().find("bottom_cover/icon_chip")->isVisible());
    // In this channel the button goes straight to the server with stake index 0 and nine seats.
    // The popup is expected to be null at the end, so it was not even created.
    ASSERT_TRUE(client().tap(*page(0), "make_room"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_MAKE_ROOM));
    CPacket request = client().sent(OP_CS_MAKE_ROOM).front();
    const std::optional<MakeRoomRequest> make = MakeRoomRequest::read(request);
    EXPECT_EQ(make->stakeIndex, 0);
    EXPECT_EQ(make->maxPlayers, 9);
    EXPECT_FALSE(client().popup(popup::kMakeRoom));
}

// ---- joining ------------------------------------------------------------------------------------

TEST_F(LobbyE2E, PlayOnAnOpenTableSendsTheBareRoomId) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    // The four bytes of this id all differ, so a wrong byte order or a shortened id would show in
    // the payload.
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 0x01020304, 0, 9)})));
    turnTo(1);
    ASSERT_TRUE(client().tap(*page(1), "bg_room/play")) << client().describe();
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_JOIN_ROOM));
    const CPacket request = client().sent(OP_CS_JOIN_ROOM).front();
    // An open table's request is the id alone, lowest byte first: 0x01020304 goes out as 04 03 02
    // 01, with no password field behind it.
    ASSERT_EQ(request.writePos(), 4u);
    EXPECT_EQ(std::memcmp(request.payload(), "\x04\x03\x02\x01", 4), 0);
    EXPECT_FALSE(client().tap(*page(1), "bg_room/play")) << "input waits for the reply";
}

TEST_F(LobbyE2E, ALockedTableAsksForThePasswordAndTheServerJudgesIt) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    LobbyRoomRecord locked = tableAt(6, 77, 0, 9);
    // A password that is not empty marks the table as locked. The client does not compare against
    // it: what the player types goes to the server, which decides.
    locked.password = "*";
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({locked})));
    turnTo(1);
    auto play = page(1)->findAs<engine::ui::Button>("bg_room/play");
    EXPECT_EQ(play->getNormalTexture(), "Lobby/Holdem/pw_play_btn_00.png");
    EXPECT_EQ(play->getPressedTexture(), "Lobby/Holdem/pw_play_btn_01.png");
    ASSERT_TRUE(client().tap(*page(1), "bg_room/play"));
    client().advance(1);
    // This pointer is used through closing and reopening, so the last check looks at the same
    // dialog the player saw before.
    auto dialog = client().popup(popup::kEnterSecretRoom);
    ASSERT_TRUE(dialog && dialog->isVisible()) << client().describe();

    // Empty: nothing is sent.
    ASSERT_TRUE(client().tapInPopup(popup::kEnterSecretRoom, "bg/enter_room"));
    // The empty try must leave the dialog open and input free; otherwise the typing that follows
    // would not be accepted.
    client().advance(2);
    EXPECT_EQ(client().sendAttempts(OP_CS_JOIN_ROOM), 0u);
    EXPECT_TRUE(dialog->isVisible());

    ASSERT_TRUE(client().typeInPopup(popup::kEnterSecretRoom, "bg/input_pwd", "open sesame"));
    ASSERT_TRUE(client().tapInPopup(popup::kEnterSecretRoom, "bg/enter_room"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_JOIN_ROOM));
    CPacket request = client().sent(OP_CS_JOIN_ROOM).front();
    const std::optional<JoinRoomRequest> join = JoinRoomRequest::read(request);
    ASSERT_TRUE(join);
    EXPECT_EQ(join->roomId, 77u);
    EXPECT_TRUE(join->hasPassword);
    EXPECT_EQ(join->password, "open sesame");
    // The dialog closes as soon as the request is sent, not when the reply comes, and input stays
    // locked in between.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(client().tap(*page(1), "bg_room/play")) << "input waits for the reply";
    EXPECT_THAT(client().whereInTheClear("open sesame"), ::testing::IsEmpty());

    // The server refuses: input comes back and the player reads why.
    client().send(JoinRoomReply{.result = result::kJoinWrongPassword}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return client().messageBox().has_value(); }));
    EXPECT_EQ(*client().messageBox(), kTextWrongRoomPassword);
    // A refused join leaves the player in the lobby, with the message box on top.
    EXPECT_EQ(main().m_CurSceneId, kSceneLobby);

    // The dialog opens empty for the next try.
    ASSERT_TRUE(client().tapInPopup(popup::kMessageBox, "bg/ok"));
    // The message box has to be closed first, since it covers the play button.
    client().advance(1);
    ASSERT_TRUE(client().tap(*page(1), "bg_room/play")) << client().describe();
    client().advance(1);
    // What was typed before must be gone, even though the dialog object is the same.
    EXPECT_EQ(dialog->findAs<engine::ui::TextField>("bg/input_pwd")->getString(), "");
}

// ---- leaving a table ---------------------------------------------------------------------------

TEST_F(LobbyE2E, AJoinedTableNamesItselfAndItsButtonLeadsBackToTheLobby) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.gameKind = kGameBigTwo, .channel = 1}));
    RoomBlock block;
    block.number = 55;
    block.title = "friday";
    block.maxPlayers = 4;
    // The reply is sent without a request before it. A result of 0 with a room block is enough to
    // move the client to the table's scene.
    client().send(JoinRoomReply{.result = 0, .gameKind = kGameBigTwo, .room = block}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return main().m_CurSceneId == kSceneBigTwo; }));
    auto* table = dynamic_cast<CRoom_BigTwo*>(main().GetCurrentScene());
    ASSERT_NE(table, nullptr);
    // Only part of the title is compared, because the scene may show more than the room's name.
    EXPECT_THAT(std::dynamic_pointer_cast<engine::ui::Text>(client().find("title"))->getString(),
                HasSubstr("friday"));

    ASSERT_TRUE(client().tap("menu/exit")) << client().describe();
    // The button only asks. The scene changes when the server reports the player's own leaving,
    // not on the tap.
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_ROOM_EXIT));
    // Another player leaving keeps us at the table.
    client().send(RoomUserLeave{.userId = 999}.packet());
    // Time enough for a wrong scene change to happen before the scene is checked.
    client().advance(20);
    EXPECT_EQ(main().m_CurSceneId, kSceneBigTwo);
    client().send(RoomUserLeave{.userId = kOwnId}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return lobby() != nullptr; })) << client().describe();
    // Input was locked by the exit request, so a successful tap shows that the return to the lobby
    // released it.
    EXPECT_TRUE(client().tap("bottom_cover/right_scroll")) << "the lobby gave input back";
}

TEST_F(LobbyE2E, BackLeadsToTheChannelScreen) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_TRUE(client().tap("top_cover/back"));
    ASSERT_TRUE(client().advanceUntil([&] { return main().m_CurSceneId == kSceneChannel; }));
}

TEST_F(LobbyE2E, TheMoneyDialogsOpenOverTheBackdropAndCloseBackToTheLobby) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1, .money = 5'000}));
    // Looks the node up on every call, so it gives the present state after each step.
    auto backdrop = [&] { return client().find("popupBG")->isVisible(); };
    const struct {
        const char* button;
        int popupId;
    } cases[] = {{"bottom_cover/safe", popup::kSafe},
                 {"bottom_cover/shop", popup::kShop},
                 {"bottom_cover/mailBox", popup::kMailBox},
                 {"bottom_cover/sendMail", popup::kSendPresent}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The tap is tried again frame by frame, because the lobby may take a little while to
        // answer after the previous dialog closed.
        ASSERT_TRUE(client().advanceUntil([&] { return client().tap(c.button); }))
            << client().describe();
        ASSERT_TRUE(client().popup(c.popupId) && client().popup(c.popupId)->isVisible());
        EXPECT_TRUE(backdrop());
        EXPECT_FALSE(client().tap("room_next")) << "the dialog covers the lobby";
        // The back key works as a press on the open dialog's own close button, so the dialog, the
        // backdrop and the lock on the lobby must all go with it.
        EXPECT_EQ(handleBackKey(), BackKeyResult::PressedButton);
        EXPECT_FALSE(client().popup(c.popupId)->isVisible());
        EXPECT_FALSE(backdrop());
        EXPECT_TRUE(client().advanceUntil([&] { return client().tap("room_next"); }))
            << "the lobby answers again";
    }
    // The safe's reply closes it.
    ASSERT_TRUE(client().tap("bottom_cover/safe"));
    // Max takes the whole balance of 5,000, which matches the reply below: 0 in hand and 5,000 in
    // the safe.
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/max"));
    ASSERT_TRUE(client().tapInPopup(popup::kSafe, "bg/safe_ok"));
    ASSERT_TRUE(client().advanceUntilSent(OP_CS_SAFE_IN_OUT));
    client().send(SafeInOutReply{.money = 0, .safeBalance = 5'000}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.safeMoney == 5'000; }));
    EXPECT_FALSE(client().popup(popup::kSafe)->isVisible());
    EXPECT_FALSE(backdrop());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(client().find("bottom_cover/money"))
                  ->getString(),
              "0");
    // The dialogs pause the lobby beneath them; after the last one closes nothing may stay paused.
    EXPECT_FALSE(main().areListenersPaused());
}

// ---- the jackpot -------------------------------------------------------------------------------

TEST_F(LobbyE2E, TheJackpotShowsItsDigitsAndSeparatorsRightToLeft) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    // Digits are listed with the ones first, so 1,234 reads 4321, and a separator follows every
    // third digit. There are 15 places: of the 16 digits in 1,234,567,890,123,456 the leading 1 is
    // left out and 654321098765432 remains, in five groups with 4 separators.
    const struct Case {
        int64_t value;
        const char* onesFirst;  // the digits shown, ones digit first
        int separators;
    } cases[] = {
        {0, "0", 0},
        {999, "999", 0},
        {1'000, "0001", 1},
        {1'234, "4321", 1},
        {1'234'567'890'123'456, "654321098765432", 4},
    };
    const engine::Node& jackpot = *client().find("jackpot");
    EXPECT_TRUE(jackpot.isVisible());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The value is written straight into the game's slot and the next frame must pick it up;
        // no message is needed.
        main().m_GameValues[6] = c.value;
        client().advance(1);
        std::string shown;
        for (int j = 0; j < 15; ++j) {
            auto digit = jackpot.findAs<engine::ui::ImageView>("num_" + std::to_string(j));
            ASSERT_NE(digit, nullptr);
            // Places above the highest digit are hidden and not shown as zeros. A value of 0 still
            // shows one digit.
            if (!digit->isVisible()) {
                continue;
            }
            const std::string& frame = digit->getTextureName();
            ASSERT_THAT(frame, HasSubstr("Common/Jackpot/jackpot_"));
            // The first character behind the common prefix is the digit, whatever follows it in
            // the file name.
            shown += frame.substr(std::strlen("Common/Jackpot/jackpot_"), 1);
        }
        EXPECT_EQ(shown, c.onesFirst);
        int separators = 0;
        for (int k = 0; k < 5; ++k) {
            // Tries five names and counts a missing node as not shown, so the layout may hold
            // fewer separators than that.
            auto comma = jackpot.getChildByName("comma_" + std::to_string(k));
            separators += comma && comma->isVisible() ? 1 : 0;
        }
        EXPECT_EQ(separators, c.separators);
    }
    // Another game's value is not this lobby's.
    main().m_GameValues[6] = 0;
    // Slot 7 belongs to the other game while this lobby runs game 6, so the display must follow
    // the 0 in its own slot and ignore the 5.
    main().m_GameValues[7] = 5;
    client().advance(1);
    EXPECT_EQ(jackpot.findAs<engine::ui::ImageView>("num_0")->getTextureName(),
              "Common/Jackpot/jackpot_0.png");
}

// ---- what a broken server may send -----------------------------------------------------------

TEST_F(LobbyE2E, AnEmptyListAndAFullFrameOfTablesAreBothTaken) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({})));
    // An empty list is a valid message and leaves just the make-room page.
    EXPECT_EQ(roomPages()->getPageCount(), 1u);
    // As many 9-seat tables as one frame carries.
    std::vector<LobbyRoomRecord> records;
    for (uint32_t id = 1; id <= 230; ++id) {
        // The stake index runs through 0 to 3, so the long list mixes several stakes.
        records.push_back(tableAt(6, id, static_cast<int>(id % 4), 9));
    }
    const CPacket big = addRooms(records);
    // Checks the test's own input: the list has to stay within 20,000 bytes to be one message.
    ASSERT_LE(big.writePos(), 20000u);
    ASSERT_NO_FATAL_FAILURE(deliver(big));
    EXPECT_EQ(lobby()->rooms().size(), 230u);
    // One page for each table and the make-room page in front.
    EXPECT_EQ(roomPages()->getPageCount(), 231u);
}

// Each record is judged for itself, so a bad one costs only its own table. Of the five sent here,
// 2 has too many seats, 3 has a stake that does not exist, and the last repeats id 1.
TEST_F(LobbyE2E, BadRoomRecordsAreDroppedAndTheGoodOnesAroundThemStand) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    LobbyRoomRecord tooManySeats = tableAt(6, 2, 0, 12);
    tooManySeats.seatUserIds.assign(12, 77);
    LobbyRoomRecord unknownStake = tableAt(6, 3, 0, 9);
    unknownStake.stakeMoney = 12'345;
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 1, 0, 9), tooManySeats, unknownStake,
                                              tableAt(6, 4, 0, 9), tableAt(6, 1, 1, 9)})));
    EXPECT_THAT(pageRoomIds(), ElementsAre(1u, 4u)) << "a listed room id twice is one table";
    // The second record with id 1 had stake index 1; the entry still shows 0, so the first one
    // stands and is not overwritten.
    EXPECT_EQ(room(1)->stakeIndex, 0);

    // A title without its terminator: the record does not read, nothing is added.
    CPacket cut(OP_SC_LOBBY_ADD_ROOM);
    // A room id and the start of a title, and then the packet simply ends. The reader has to give
    // up on the record and must not run on in search of the end of the title.
    cut << uint32_t{9};
    for (char c : std::string("no end")) {
        cut << static_cast<uint8_t>(c);
    }
    ASSERT_NO_FATAL_FAILURE(deliver(cut));
    EXPECT_EQ(room(9), nullptr);
    EXPECT_THAT(pageRoomIds(), ElementsAre(1u, 4u));
}

// The table's own maxPlayers bounds what is taken from a seat list. Twelve seats come for a table
// of three, so the first three are stored and the other nine are dropped.
TEST_F(LobbyE2E, ASeatListLongerThanTheTableStoresOnlyTheTablesSeats) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 5, 0, 3)})));
    turnTo(1);
    RoomDetail detail{.roomId = 5};
    for (uint32_t id = 1; id <= 12; ++id) {
        detail.seats.push_back(seated(800 + id, "p" + std::to_string(id), 1));
    }
    ASSERT_NO_FATAL_FAILURE(deliver(detail.packet()));
    const ListBoxItem_Room& entry = *room(5);
    // An entry has room for nine seats whatever the table's size, so the places above its size
    // exist and must stay empty.
    EXPECT_EQ(entry.seats.size(), 9u);
    EXPECT_EQ(entry.players, 3) << "a 3-seat table";
    // The ids start at 801: seat 2 holds 803, the last one allowed, and seat 3 keeps 0.
    EXPECT_EQ(entry.seats[2].userId, 803u);
    EXPECT_EQ(entry.seats[3].userId, 0u);
    // Three of three seats count as full, so the oversized list also closes the table.
    EXPECT_FALSE(entry.enterable);
    // A detail for a table that is not listed is ignored, and a short one changes nothing.
    ASSERT_NO_FATAL_FAILURE(
        deliver(RoomDetail{.roomId = 6, .seats = {seated(1, "x", 1)}}.packet()));
    CPacket shortDetail(OP_SC_ROOM_DETAIL);
    // The right table id but only one more byte, too little for a seat list. The seats stored
    // before must survive it, so seat 0 still holds 801.
    shortDetail << uint32_t{5} << uint8_t{0};
    ASSERT_NO_FATAL_FAILURE(deliver(shortDetail));
    EXPECT_EQ(room(5)->seats[0].userId, 801u);
}

TEST_F(LobbyE2E, TheTournamentChannelsShowAnEmptyRoomPageView) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 3}));
    // Not even the make-room page is there, so code that expects a page 0 must not be run in this
    // channel.
    EXPECT_EQ(roomPages()->getPageCount(), 0u);
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 1, 0, 9), tableAt(6, 2, 0, 9)})));
    EXPECT_EQ(roomPages()->getPageCount(), 0u);
    // The tables are still recorded in the lobby's list; only their pages are left out.
    EXPECT_EQ(lobby()->rooms().size(), 2u) << "kept without a page";
    EXPECT_TRUE(client().tap("top_cover/back"));
}

TEST_F(LobbyE2E, BalanceMessagesUpdateTheBottomBarOfTheirChannel) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 0}));
    auto money = std::dynamic_pointer_cast<engine::ui::Text>(client().find("bottom_cover/money"));
    // Sent without deliver, whose own silver reply would replace the 1,234 before it could be
    // compared.
    client().send(SilverReply{1'234}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.silver == 1'234; }));
    EXPECT_EQ(money->getString(), "1,234");
    // A free refill for someone else changes nothing; our own shows a box and the amount.
    ASSERT_NO_FATAL_FAILURE(deliver(RoomUserMoney{.userId = 1, .money = 9'999}.packet()));
    EXPECT_FALSE(client().messageBox());
    client().send(
        RoomUserMoney{.userId = kOwnId, .money = 5'000, .unused1 = 3, .unused2 = 1}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return client().messageBox().has_value(); }));
    // With unused1 at 3 and unused2 at 1 the text is expected to name 2. The amount itself goes to
    // the silver balance, as this is the silver channel.
    EXPECT_EQ(*client().messageBox(), "Үнэгүй цэнэглэх эрх 2 авсан байна.");
    EXPECT_EQ(main().My_Infomation.silver, 5'000);
    EXPECT_EQ(money->getString(), "5,000");
    // The safe's reply shows both balances.
    client().send(SafeInOutReply{.money = 70, .safeBalance = 30}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return main().My_Infomation.safeMoney == 30; }));
    // The safe's reply sets the money balance too, but the bottom bar belongs to the silver
    // channel and must keep its 5,000.
    EXPECT_EQ(main().My_Infomation.money, 70);
    EXPECT_EQ(money->getString(), "5,000") << "the silver channel goes on showing the silver";
    EXPECT_TRUE(client().find("bottom_cover/safe/mark_new")->isVisible());
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(client().find("bottom_cover/safemoney"))
                  ->getString(),
              "30");
}

TEST_F(LobbyE2E, AvatarsComeFromTheSeatDetailsAndThePhotoMessages) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    ASSERT_NO_FATAL_FAILURE(deliver(addRooms({tableAt(6, 61, 0, 9)})));
    turnTo(1);
    RoomDetailSeat unknown = seated(902, "nopic", 10);
    // -1 in both fields means that no picture is known, which is what makes the client ask for
    // one.
    unknown.avatarKind = -1;
    unknown.avatarIndex = -1;
    ASSERT_NO_FATAL_FAILURE(
        deliver(RoomDetail{.roomId = 61, .seats = {seated(901, "pic", 10), unknown}}.packet()));
    const engine::Node& detailed = *page(1)->findByPath("bg_room");
    // Finds the picture by seat tag each time, so the same call can be used before and after a
    // photo message.
    auto avatarOf = [&](int tag) {
        return detailed.getChildByTag(tag)->findAs<engine::ui::ImageView>("avatar");
    };
    EXPECT_EQ(avatarOf(0)->getTextureName(), "Common/Avatar2/Vedad_avatar_03.png");
    // The seat without a known picture asks for it.
    // (The lobby asked for the player's own photo on entering; that request may still be on
    // its way, so wait for this one by its user id.)
    const auto askedFor = [&](uint32_t userId) {
        // Goes through all photo requests sent so far and skips those that do not read or name
        // someone else.
        for (CPacket asked : client().sent(OP_CS_PROFILE_PHOTO_REQ)) {
            const auto request = ProfilePhotoRequest::read(asked);
            if (request && request->userId == userId) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(client().advanceUntil([&] { return askedFor(902); })) << client().describe();

    ASSERT_NO_FATAL_FAILURE(
        deliver(ProfilePhoto{.userId = 902, .kind = 0, .avatarValue = 7}.packet()));
    // The photo reply is matched by user id to the seat that holds 902, and both the drawn picture
    // and the stored index change, so the picture is not lost when the page is drawn again.
    EXPECT_EQ(avatarOf(1)->getTextureName(), "Common/Avatar2/Vedad_avatar_07.png");
    EXPECT_EQ(room(61)->seats[1].avatarIndex, 7);
    ASSERT_NO_FATAL_FAILURE(
        deliver(ProfilePhoto{.userId = kOwnId, .kind = 0, .avatarValue = 9}.packet()));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::ImageView>(client().find("bottom_cover/avatar"))
                  ->getTextureName(),
              "Common/Avatar2/Vedad_avatar_09.png");
    // The player's own photo goes to the bottom bar and is kept in the player's data, not only in
    // the widget.
    EXPECT_EQ(main().My_Infomation.avatarIndex, 9);

    // Premium and cash go to the bottom bar.
    EXPECT_FALSE(client().find("bottom_cover/mark_premium")->isVisible());
    ASSERT_NO_FATAL_FAILURE(deliver(PremiumReply{.level = 1, .secondsLeft = 3600}.packet()));
    EXPECT_TRUE(client().find("bottom_cover/mark_premium")->isVisible());
    ASSERT_NO_FATAL_FAILURE(deliver(CashReply{12'345}.packet()));
    EXPECT_EQ(std::dynamic_pointer_cast<engine::ui::Text>(client().find("bottom_cover/cash"))
                  ->getString(),
              "12,345");
}

TEST_F(LobbyE2E, MaintenanceTimeInTheMoneyReplyOffersOnlyToEndTheApplication) {
    ASSERT_NO_FATAL_FAILURE(enterLobby({.channel = 1}));
    // The same message carries a balance when its result is 0, as in the enter rule test. With
    // result 10 it has to bring up the message box instead.
    client().send(UserMoney{.result = 10}.packet());
    ASSERT_TRUE(client().advanceUntil([&] { return client().messageBox().has_value(); }));
    EXPECT_EQ(*client().messageBox(), "Одоо хяналт шалгалтын цаг\n байна.");
}

}  // namespace
