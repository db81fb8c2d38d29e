// The tournament channels of the Hold'em lobby in the whole client, built from the shipped
// layout against the scripted peer: the sit-and-go pages and their seats, the scheduled
// tournaments' pages, buttons and clocks, and what a broken server may send them.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/tournament_messages.h"
#include "net/opcodes.h"
#include "rules/stake_tables.h"
#include "scenes/lobby/lobby_holdem.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;

// The edition whose stake table sitAndGo() reads for its stakes.
constexpr int kEdition = 4;
constexpr uint32_t kOwnId = 4711;

// Builds a scheduled tournament in which only the id, the state and the start time vary. The
// blinds are the same on each page unless a test changes the record: a small blind of 25,000, from
// which the page shows a big blind of 50000, though no big blind is set here.
TournamentRecord tournament(int32_t id, int32_t state, int32_t hour = 21, int32_t minute = 30) {
    TournamentRecord record;
    record.tournamentId = id;
    record.state = state;
    record.startHour = hour;
    record.startMinute = minute;
    record.buyIn = 50'000;
    record.fee = 5'000;
    record.smallBlind = 25'000;
    record.mostPlayers = 90;
    return record;
}

// Builds a level's table as the room list carries it. The stake is the one field that depends on
// stakeIndex, so it alone ties the record to the level a test later looks up by bet index.
LobbyRoomRecord sitAndGo(uint32_t roomId, int stakeIndex, uint16_t players) {
    LobbyRoomRecord room;
    room.roomId = roomId;
    room.title = "sit-and-go";
    room.maxPlayers = 9;
    room.players = players;
    room.enterMoney = 55'000;
    room.stakeMoney = getRoomStakeMoney(6, stakeIndex, kEdition);
    room.enterable = 1;
    for (uint16_t seat = 0; seat < players; ++seat) {
        room.seatUserIds.push_back(100u + seat);
    }
    // Pads the list to the nine seats with id 0 for an empty one: 3 players give 100, 101, 102 and
    // six zeros. More than nine players would lose the surplus ids here while the players field
    // kept the larger number.
    room.seatUserIds.resize(9, 0);
    return room;
}

// Each test calls enterLobby() first, since the other helpers dereference client_. After that it
// feeds the lobby through deliver() and reads the result from the pages' nodes.
class TournamentLobbyE2E : public ::testing::Test {
protected:
    void enterLobby(int32_t channel) {
        // The reset has to come first: make_unique would otherwise build the new harness before
        // the assignment destroyed the old one.
        client_.reset();  // one harness at a time
        client_ = std::make_unique<ClientHarness>();
        ClientHarness& client = *client_;
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK)) << client.describe();
        client.send(entry_messages::versionCheck(0));
        ASSERT_TRUE(client.advanceUntil([&] {
            return client.main().m_CurSceneId == kSceneLogin && client.popup(popup::kLogIn) &&
                   client.popup(popup::kLogIn)->isVisible();
        })) << client.describe();
        CGameMain& main = client.main();
        // The player's data is written straight into the client instead of going through a login,
        // and the lobby is then entered as the next scene.
        main.My_Infomation.userId = kOwnId;
        main.My_Infomation.nickname = "me";
        main.My_Infomation.money = 100'000'000;
        main.m_GameKind = 6;
        main.m_Channel = channel;
        main.m_Flags[3] = 0;  // not the first lobby of the process
        main.SetInputEnable(false);
        main.setNextScene(kSceneLobby);
        ASSERT_TRUE(client.advanceUntil([&] { return lobby() != nullptr; })) << client.describe();
        // Once this query is out, the lobby has begun talking to its server, and a test may start
        // sending it messages.
        ASSERT_TRUE(client.advanceUntilSent(OP_CS_SILVER_QUERY)) << client.describe();
    }

    // Null while another scene is current, which lets enterLobby() use it as the condition to wait
    // for.
    CLobby_Holdem* lobby() const {
        return dynamic_cast<CLobby_Holdem*>(client_->main().GetCurrentScene());
    }
    std::shared_ptr<engine::ui::PageView> pages() const {
        return std::dynamic_pointer_cast<engine::ui::PageView>(client_->find("PageView_Room"));
    }
    // Sends a message and runs frames until the lobby has read it and the one after it.
    void deliver(const CPacket& packet) {
        // Static, so the number keeps rising across tests and across new harnesses. Were a value
        // used twice, the silver could already equal it and the wait would end before the message
        // was read. The first delivery sends 2, the next 3.
        static int64_t marker = 1;
        client_->send(packet);
        const int64_t expected = ++marker;
        client_->send(SilverReply{expected}.packet());
        ASSERT_TRUE(client_->advanceUntil([&] {
            return client_->main().My_Infomation.silver == expected;
        })) << client_->describe();
    }
    bool shown(const engine::Node& page, std::string_view path) const {
        auto node = page.findByPath(path);
        // A node that does not exist counts as not shown, so a check that something is hidden also
        // passes when the path is misspelt.
        return node && node->isVisible();
    }
    std::string text(const engine::Node& page, std::string_view path) const {
        auto label = page.findAs<engine::ui::Text>(path);
        return label ? label->getString() : "<missing>";
    }
    // Which of register, withdraw and play a tournament page offers.
    std::string buttons(int32_t id) const {
        auto page = lobby()->GetTournamentPage(id);
        if (!page) {
            return "<no page>";
        }
        std::string offered;
        // The names come out in this fixed order, joined by spaces. Comparing the result with a
        // single name therefore also checks that the other two buttons are hidden.
        for (const char* name : {"regist", "deregister", "play_mtt"}) {
            if (shown(*page, std::string("tournament/") + name)) {
                offered += offered.empty() ? name : std::string(" ") + name;
            }
        }
        return offered.empty() ? "none" : offered;
    }

    std::unique_ptr<ClientHarness> client_;
};

TEST_F(TournamentLobbyE2E, TheTournamentChannelAsksForItsListAndTheRegistrationEveryTime) {
    ASSERT_NO_FATAL_FAILURE(enterLobby(kChannelTournament));
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_TOURNAMENT_STATE_QUERY)) << client_->describe();
    // The state query has gone out by now, so a count of one shows that the list was requested
    // before it and not twice.
    const auto asked = client_->sent(OP_CS_TOURNAMENT_LIST);
    ASSERT_EQ(asked.size(), 1u);
    CPacket request = asked[0];
    EXPECT_EQ(TournamentListRequest::read(request)->channel, kChannelTournament);
    EXPECT_EQ(pages()->getPageCount(), 0u) << "no make-room page";
}

TEST_F(TournamentLobbyE2E, ButtonsFollowTheStateAndTheRegistrationOfEachTournament) {
    ASSERT_NO_FATAL_FAILURE(enterLobby(kChannelTournament));
    // State 9 stands for a value outside the known ones; its tournament still gets a page, hence
    // three pages below.
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentList{
        kTournamentListScheduled,
        {tournament(5, kTournamentRegistering), tournament(6, kTournamentRegistering),
         tournament(7, 9)}}.packet()));
    ASSERT_EQ(pages()->getPageCount(), 3u);
    auto page = lobby()->GetTournamentPage(5);
    ASSERT_TRUE(page);
    EXPECT_EQ(text(*page, "tournament/small_blind"), "25000");
    EXPECT_EQ(text(*page, "tournament/big_blind"), "50000");
    EXPECT_EQ(text(*page, "tournament/start_time"), "21:30");
    EXPECT_EQ(buttons(5), "regist");
    EXPECT_EQ(buttons(7), "none") << "a state the lobby does not know offers nothing";

    ASSERT_TRUE(client_->tap(*page, "tournament/regist"));
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_TOURNAMENT_ACTION));
    CPacket action = client_->sent(OP_CS_TOURNAMENT_ACTION)[0];
    EXPECT_EQ(TournamentAction::read(action)->tournamentId, 5);
    // The tap pauses input until the server answers; the reply delivered next is what brings it
    // back.
    EXPECT_TRUE(client_->main().areListenersPaused());

    ASSERT_NO_FATAL_FAILURE(deliver(TournamentRegister{true, 5}.packet()));
    EXPECT_FALSE(client_->main().areListenersPaused());
    EXPECT_EQ(buttons(5), "deregister");
    EXPECT_EQ(buttons(6), "regist") << "the other tournament still offers its registration";

    // A withdrawal gives the register button back.
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentRegister{false, 5}.packet()));
    EXPECT_EQ(buttons(5), "regist");

    // A reply about a tournament not in the list changes no page, and input comes back.
    client_->main().SetInputEnable(false);
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentRegister{true, 99}.packet()));
    EXPECT_FALSE(client_->main().areListenersPaused());
    EXPECT_EQ(buttons(5), "regist");
    EXPECT_EQ(buttons(6), "regist");

    // Registered, then running: play; then cancelled: nothing.
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentRegister{true, 5}.packet()));
    // The update carries only the tournament's record, not the registration. The play button
    // appears because the lobby still remembers the reply delivered just before.
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentUpdate{tournament(5, kTournamentRunning)}.packet()));
    EXPECT_EQ(buttons(5), "play_mtt");
    EXPECT_EQ(buttons(6), "regist");
    ASSERT_NO_FATAL_FAILURE(
        deliver(TournamentUpdate{tournament(6, kTournamentCancelled)}.packet()));
    EXPECT_EQ(buttons(6), "none");
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentUpdate{tournament(42, kTournamentRunning)}.packet()));
    EXPECT_EQ(lobby()->tournaments().size(), 3u) << "an update for an unknown id adds nothing";

    // Knocked out (blocked): no play button on the running tournament.
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentStateReply{true, true, 5}.packet()));
    EXPECT_EQ(buttons(5), "none");
}

TEST_F(TournamentLobbyE2E, ClocksRunOnEveryPageAndBadTimesAreClamped) {
    ASSERT_NO_FATAL_FAILURE(enterLobby(kChannelTournament));
    TournamentRecord running = tournament(1, kTournamentRunning);
    // 3590 seconds are 59 minutes and 50 seconds, so the clock reads 00:59 and needs ten more
    // seconds to turn to 01:00. The eleven seconds of frames below take it just past that, to
    // 3601.
    running.secondsRunning = 3590;
    // Hour 99 is shown as 23 and minute -5 as 00, each clamped on its own.
    TournamentRecord broken = tournament(2, kTournamentRunning, 99, -5);
    broken.secondsRunning = -100;
    broken.smallBlind = -7;
    TournamentRecord forever = tournament(3, kTournamentRunning);
    // Far beyond the cap of 168 hours, which is 7 times 24.
    forever.secondsRunning = 2'000'000'000;
    ASSERT_NO_FATAL_FAILURE(
        deliver(TournamentList{kTournamentListScheduled, {running, broken, forever}}.packet()));
    client_->advance(1);
    // The first page is current and its clock shows the time (literally page 0 would never
    // get one).
    auto first = pages()->getPage(0);
    ASSERT_TRUE(first);
    // The time of day differs from run to run, so only its form is checked.
    EXPECT_TRUE(
        std::regex_match(text(*first, "tournament/cur_time"), std::regex("[0-2][0-9]:[0-5][0-9]")))
        << text(*first, "tournament/cur_time");
    EXPECT_EQ(text(*first, "tournament/elapse_time"), "00:59");
    client_->advance(11 * 60);  // eleven seconds of frames
    EXPECT_EQ(text(*first, "tournament/elapse_time"), "01:00");

    auto page = lobby()->GetTournamentPage(2);
    EXPECT_EQ(text(*page, "tournament/start_time"), "23:00");
    // The negative time counts as zero, and the eleven seconds run since then do not yet fill a
    // minute.
    EXPECT_EQ(text(*page, "tournament/elapse_time"), "00:00");
    EXPECT_EQ(text(*page, "tournament/small_blind"), "0");
    EXPECT_EQ(text(*lobby()->GetTournamentPage(3), "tournament/elapse_time"), "168:00")
        << "a week at most";
}

TEST_F(TournamentLobbyE2E, OtherListKindsAndOtherChannelsAddNothing) {
    ASSERT_NO_FATAL_FAILURE(enterLobby(kChannelTournament));
    ASSERT_NO_FATAL_FAILURE(
        deliver(TournamentList{2, {tournament(1, kTournamentRegistering)}}.packet()));
    EXPECT_EQ(pages()->getPageCount(), 0u);
    // More records than a list holds: the first ones are kept, the message goes.
    std::vector<TournamentRecord> many;
    for (int32_t id = 1; id <= static_cast<int32_t>(kMaxTournamentRecords) + 5; ++id) {
        many.push_back(tournament(id, kTournamentRegistering));
    }
    ASSERT_NO_FATAL_FAILURE(deliver(TournamentList{kTournamentListScheduled, many}.packet()));
    // Only the upper bound is checked. That deliver() returned shows the lobby also read the
    // message following the oversized list.
    EXPECT_LE(lobby()->tournaments().size(), kMaxTournamentRecords);

    // This starts a new client, so the page count and the count of sent queries below belong to
    // the sit-and-go channel alone.
    ASSERT_NO_FATAL_FAILURE(enterLobby(kChannelSitAndGo));
    ASSERT_NO_FATAL_FAILURE(
        deliver(TournamentList{kTournamentListScheduled, {tournament(1, 1)}}.packet()));
    EXPECT_EQ(pages()->getPageCount(), 0u);
    EXPECT_EQ(client_->sentCount(OP_CS_TOURNAMENT_STATE_QUERY), 0u);
}

TEST_F(TournamentLobbyE2E, SitAndGoPagesShowTheirLevelAndFollowTheirTable) {
    ASSERT_NO_FATAL_FAILURE(enterLobby(kChannelSitAndGo));
    ASSERT_NO_FATAL_FAILURE(
        deliver(LobbyAddRoom{{sitAndGo(10, 1, 3), sitAndGo(11, 3, 0)}}.packet()));
    ASSERT_EQ(pages()->getPageCount(), 2u);
    auto level1 = lobby()->GetSnGPanelByBetIndex(1);
    auto level3 = lobby()->GetSnGPanelByBetIndex(3);
    ASSERT_TRUE(level1 && level3);
    // The prize grows by 200K for each seated player: three make 600K here, one makes 200K after
    // the seat message, and an empty table shows 0.
    EXPECT_EQ(text(*level1, "prize"), "600K");
    EXPECT_EQ(text(*level1, "ant"), "200K");
    EXPECT_EQ(text(*level1, "start_chip"), "10,000K");
    EXPECT_EQ(text(*level1, "player_left"), "3");
    EXPECT_TRUE(shown(*level1, "bg_1"));
    EXPECT_FALSE(shown(*level1, "bg_0"));
    EXPECT_TRUE(shown(*level3, "bg_0")) << "level 3 shows background 0";
    // Three players fill user_0 to user_2, so user_3 is the first seat to stay hidden.
    EXPECT_TRUE(shown(*level1, "user_2"));
    EXPECT_FALSE(shown(*level1, "user_3"));
    EXPECT_TRUE(shown(*level1, "join_sng"));

    // The seats of the level's table, under the id of its next table.
    RoomDetail detail;
    // The page still holds table 10. The seat message finds it by its stake index, not by its room
    // id, and moves it on to table 20.
    detail.roomId = 20;
    detail.sitAndGoStakeIndex = 1;
    // Only the first seat has a user id; the two with id 0 count as empty, so user_1 disappears
    // and the prize drops to one player's share.
    detail.seats = {
        {.userId = 7, .nickname = "ann", .money = 1'500'000}, {.userId = 0}, {.userId = 0}};
    ASSERT_NO_FATAL_FAILURE(deliver(detail.packet()));
    EXPECT_EQ(lobby()->GetSnGRoom(1)->roomId, 20u);
    EXPECT_TRUE(shown(*level1, "user_0"));
    EXPECT_EQ(text(*level1, "user_0/nick"), "ann");
    EXPECT_FALSE(shown(*level1, "user_1"));
    EXPECT_EQ(text(*level1, "prize"), "200K") << "the prize follows the seats";

    // A seat message for a level without a page, or with a seat beyond nine, breaks nothing.
    detail.sitAndGoStakeIndex = 7;
    ASSERT_NO_FATAL_FAILURE(deliver(detail.packet()));
    detail.sitAndGoStakeIndex = 3;
    detail.roomId = 11;
    detail.seats.assign(12, RoomDetailSeat{.userId = 9, .nickname = "x"});
    ASSERT_NO_FATAL_FAILURE(deliver(detail.packet()));
    // Twelve seats were sent, and the count stops at nine.
    EXPECT_EQ(lobby()->GetSnGRoom(3)->players, 9);

    ASSERT_TRUE(client_->tap(*level1, "join_sng"));
    ASSERT_TRUE(client_->advanceUntilSent(OP_CS_JOIN_ROOM));
    CPacket join = client_->sent(OP_CS_JOIN_ROOM)[0];
    // The join must carry the id from the latest seat message, 20, and not the 10 with which the
    // page was created.
    EXPECT_EQ(JoinRoomRequest::read(join)->roomId, 20u);
    // The join gets no reply in this test, so input is turned on by hand before going on.
    client_->main().SetInputEnable(true);

    // The table starts: it leaves the list and the level's next table takes the page.
    ASSERT_NO_FATAL_FAILURE(deliver(LobbyDelRoom{20}.packet()));
    EXPECT_FALSE(shown(*level1, "join_sng")) << "nothing to join until the next table comes";
    // Table 30 has the stake of level 1, so it takes over the waiting page instead of adding a
    // third one.
    ASSERT_NO_FATAL_FAILURE(deliver(LobbyAddRoom{{sitAndGo(30, 1, 0)}}.packet()));
    EXPECT_EQ(pages()->getPageCount(), 2u);
    // The same node is kept, so the pointer fetched at the start remains good for the checks that
    // follow.
    EXPECT_EQ(lobby()->GetSnGPanelByBetIndex(1), level1);
    EXPECT_TRUE(shown(*level1, "join_sng"));
    EXPECT_EQ(text(*level1, "prize"), "0");
}

}  // namespace
