/*
 * Each test logs players on to a server, sends their requests as packets and checks what every
 * affected player receives: the one who asked, the others at the table and those watching the
 * lobby. The fixture creates the accounts first; a test then adjusts config_, starts the server,
 * logs players on and brings them into a lobby, in that order. A player hears of a table only by
 * being in its lobby when it changes, so watchers enter before the table is made. Packets a player
 * is due are read even where their content is not checked, so that expectNothingPending speaks of
 * later ones.
 */
#include "server/lobby/lobby_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "net/messages/game_kinds.h"
#include "net/messages/result_codes.h"
#include "rules/stake_tables.h"
#include "server/testing/lobby_fixture.h"

namespace pelora::server {
namespace {

using testing::LobbyEntry;
using testing::TestPlayer;

// Passed to the stake lookups so that the expected amounts come from the tables of the edition
// being built.
constexpr int kEdition = PELORA_EDITION;

// Checks nothing, so that tests can send sizes and stakes the rules forbid. An empty password
// makes an open table.
MakeRoomRequest makeRequest(std::int32_t stakeIndex, std::uint16_t maxPlayers,
                            const std::string& password = "") {
    MakeRoomRequest request;
    request.password = password;
    request.maxPlayers = maxPlayers;
    request.stakeIndex = stakeIndex;
    return request;
}

// Keeps "no password sent" apart from "an empty one sent": joinRequest(id) clears hasPassword,
// while joinRequest(id, "") would set it with empty text.
JoinRoomRequest joinRequest(std::uint32_t roomId, const std::optional<std::string>& password = {}) {
    JoinRoomRequest request;
    request.roomId = roomId;
    request.hasPassword = password.has_value();
    request.password = password.value_or("");
    return request;
}

// SetUp leaves the server stopped, because tests change config_ or the stored accounts before they
// call startServer themselves.
class LobbyTest : public testing::LobbyFixture {
protected:
    void SetUp() override {
        LobbyFixture::SetUp();
        // The nickname follows from the login id, "alice1" giving "alice1-nick"; the tests below
        // compare against that form.
        for (const char* id : {"alice1", "bobby1", "carol1", "dave01"}) {
            addAccount(id, std::string(id) + "-nick", kPassword);
        }
    }

    // Makes a table and reads the maker's reply and user list; the room id.
    std::uint32_t makeTable(const TestPlayer& maker, const MakeRoomRequest& request) {
        // The maker must already be in a lobby, since the game kind and the channel come from
        // there and not from the request.
        maker.send(request.packet());
        const auto made = maker.next<MakeRoomReply>();
        EXPECT_TRUE(made && made->result == 0);
        const auto users = maker.next<RoomUserList>();
        // The maker sits down at once, alone and in seat 0, so the next player to join is expected
        // in seat 1.
        EXPECT_TRUE(users && users->users.size() == 1 && users->users[0].seat == 0 &&
                    users->users[0].userId == maker.userId);
        // The checks above do not stop the test, so a failed request still returns here, with 0;
        // the tests use 0 elsewhere as an id that no table has.
        return made ? made->roomNumber : 0;
    }
};

TEST_F(LobbyTest, ChangeGameSendsTheLobbysWholeListInFramesThatFit) {
    config_.lobby.demoTablesPerLobby = 300;  // more than one frame holds
    // Two players a table fill seats 0 and 1 and leave seat 2 free, which the seat checks below
    // depend on.
    config_.lobby.demoPlayersPerTable = 2;
    startServer();
    const auto alice = logOn("alice1");

    const LobbyEntry holdem = enterLobby(alice, kGameHoldem, kChannelMoney);
    ASSERT_EQ(holdem.rooms.size(), 300u);
    // Proves that the list really was split; with a single frame the size check below would say
    // little about splitting.
    EXPECT_GT(holdem.frames.size(), 1u);
    for (const auto size : holdem.frames) {
        EXPECT_LE(size, limits::kFramePayload);
    }
    std::set<std::uint32_t> ids;
    for (std::size_t i = 0; i < holdem.rooms.size(); ++i) {
        const auto& room = holdem.rooms[i];
        ids.insert(room.roomId);
        // The demo tables go through the four stakes in turn: table 3 has stake 3 and table 4 is
        // back at stake 0. The check also needs the list to arrive in that order.
        const int stake = static_cast<int>(i % 4);
        EXPECT_EQ(room.maxPlayers, 9);
        EXPECT_EQ(room.players, 2);
        EXPECT_EQ(room.stakeMoney, getRoomStakeMoney(kGameHoldem, stake, kEdition));
        EXPECT_EQ(room.enterMoney, getRoomEnterMoney(kGameHoldem, stake, kEdition));
        EXPECT_EQ(room.password, "");
        EXPECT_EQ(room.enterable, 1);
        // The list has an entry for every seat of the table, taken or not, and a user id of 0
        // marks a free seat. The size is asserted before the entries are indexed.
        ASSERT_EQ(room.seatUserIds.size(), 9u);
        EXPECT_NE(room.seatUserIds[0], 0u);
        EXPECT_NE(room.seatUserIds[1], 0u);
        EXPECT_EQ(room.seatUserIds[2], 0u);
    }
    // The set drops duplicates, so any repeated id would leave it with fewer than 300.
    EXPECT_EQ(ids.size(), 300u) << "room ids repeat";
    ASSERT_EQ(holdem.jackpots.values.size(), 4u);
    EXPECT_EQ(holdem.jackpots.values[0].index, kGameHoldem);

    // Another lobby lists its own tables, with ids no other lobby uses.
    const LobbyEntry bigTwo = enterLobby(alice, kGameBigTwo, kChannelSilver);
    ASSERT_EQ(bigTwo.rooms.size(), 300u);
    for (const auto& room : bigTwo.rooms) {
        EXPECT_EQ(room.maxPlayers, 4);
        EXPECT_FALSE(ids.contains(room.roomId));
    }
}

TEST_F(LobbyTest, ALockedTableAppearsWithAMarkerAndTakesOnlyTheRightPassword) {
    startServer();
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    // Both enter before the table exists: the list they get is empty, and Bobby learns of the
    // table from the news that follows.
    EXPECT_TRUE(enterLobby(alice, kGameHoldem, kChannelSilver).rooms.empty());
    EXPECT_TRUE(enterLobby(bobby, kGameHoldem, kChannelSilver).rooms.empty());

    const std::uint32_t roomId = makeTable(alice, makeRequest(0, 9, "sesame"));

    // This news is for those still in the lobby. Alice, now at the table, gets none, as her last
    // check in this test shows.
    const auto added = bobby.next<LobbyAddRoom>();
    ASSERT_TRUE(added);
    ASSERT_EQ(added->rooms.size(), 1u);
    const LobbyRoomRecord& record = added->rooms[0];
    EXPECT_EQ(record.roomId, roomId);
    EXPECT_EQ(record.password, "*") << "the real password must never leave the server";
    EXPECT_EQ(record.players, 1);
    EXPECT_EQ(record.enterMoney, getRoomEnterMoney(kGameHoldem, 0, kEdition));
    ASSERT_EQ(record.seatUserIds.size(), 9u);
    EXPECT_EQ(record.seatUserIds[0], alice.userId);

    // The seats of a locked table can be looked at from the lobby without its password.
    bobby.send(RoomDetailRequest{roomId}.packet());
    const auto detail = bobby.next<RoomDetail>();
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->seats.size(), 9u);
    EXPECT_EQ(detail->seats[0].userId, alice.userId);
    EXPECT_EQ(detail->seats[0].nickname, "alice1-nick");
    EXPECT_EQ(detail->seats[0].money, 1'000'000);  // her silver: channel 0

    // The near misses are no password, one character short, one trailing space, and the "*" that
    // the lobby shows in place of the password. The comparison must be exact, and the marker must
    // not open the table.
    for (const auto& refused : {joinRequest(roomId), joinRequest(roomId, "sesam"),
                                joinRequest(roomId, "sesame "), joinRequest(roomId, "*")}) {
        bobby.send(refused.packet());
        const auto reply = bobby.next<JoinRoomReply>();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->result, result::kJoinWrongPassword)
            << "password '" << refused.password << "'";
    }

    bobby.send(joinRequest(roomId, "sesame").packet());
    const auto joined = bobby.next<JoinRoomReply>();
    ASSERT_TRUE(joined);
    ASSERT_EQ(joined->result, 0);
    EXPECT_EQ(joined->gameKind, kGameHoldem);
    EXPECT_EQ(joined->room.number, roomId);
    EXPECT_EQ(joined->room.password, "*");
    // Alice holds seat 0, so Bobby gets the next free one.
    EXPECT_EQ(joined->room.seatNumber, 1);
    EXPECT_EQ(joined->room.maxPlayers, 9);
    EXPECT_EQ(joined->room.stakeMoney, getRoomStakeMoney(kGameHoldem, 0, kEdition));

    // The newcomer gets everyone; the table gets the newcomer.
    const auto everyone = bobby.next<RoomUserList>();
    ASSERT_TRUE(everyone);
    ASSERT_EQ(everyone->users.size(), 2u);
    EXPECT_EQ(everyone->users[0].userId, alice.userId);
    EXPECT_EQ(everyone->users[1].userId, bobby.userId);
    EXPECT_EQ(everyone->users[1].seat, 1);
    EXPECT_EQ(everyone->bossSeat, 0);
    const auto arrival = alice.next<RoomUserList>();
    ASSERT_TRUE(arrival);
    // Those already seated get a list with just the newcomer in it, not the whole table again.
    ASSERT_EQ(arrival->users.size(), 1u);
    EXPECT_EQ(arrival->users[0].userId, bobby.userId);
    EXPECT_EQ(arrival->users[0].nickname, "bobby1-nick");
    alice.expectNothingPending();
    // Bobby has left the lobby by joining, so the seat change that he caused is not sent to him as
    // lobby news.
    bobby.expectNothingPending();
}

TEST_F(LobbyTest, QuickJoinFindsAnOpenAffordableTableOrAnswersNoRoom) {
    startServer();
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    const auto carol = logOn("carol1");
    for (const auto* player : {&alice, &bobby, &carol}) {
        enterLobby(*player, kGameHoldem, kChannelMoney);
    }
    // Only a locked table: quick join does not pick it.
    const std::uint32_t locked = makeTable(alice, makeRequest(0, 9, "pw"));
    bobby.next<LobbyAddRoom>();
    carol.next<LobbyAddRoom>();
    // The locked table has eight free seats and the lowest stake, so the password is what keeps it
    // from being picked.
    bobby.send(QuickJoinAnyRequest{}.packet());
    EXPECT_TRUE(bobby.next<QuickJoinNoRoom>());

    // An open table at stake 0: found by "any" and by its own stake, not by another stake.
    const std::uint32_t open = makeTable(bobby, makeRequest(0, 9));
    EXPECT_NE(open, locked);
    carol.next<LobbyAddRoom>();
    // The open table has stake 0, so asking for stake 2 finds nothing. Carol stays in the lobby
    // and can ask again at once.
    carol.send(QuickJoinRequest{2}.packet());
    EXPECT_TRUE(carol.next<QuickJoinNoRoom>());
    carol.send(QuickJoinRequest{0}.packet());
    const auto joined = carol.next<JoinRoomReply>();
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->result, 0);
    EXPECT_EQ(joined->room.number, open);
    EXPECT_EQ(joined->room.seatNumber, 1);
    EXPECT_TRUE(carol.next<RoomUserList>());

    // A stake index off the table is refused, not looked up.
    const auto dave = logOn("dave01");
    enterLobby(dave, kGameHoldem, kChannelMoney);
    // Valid indexes run from 0 to 3, so these are one below, one above and one far beyond. The
    // answer is a JoinRoomReply with an error, unlike the QuickJoinNoRoom that a valid stake
    // without a table gets.
    for (const std::int32_t stake : {-1, 4, 1 << 30}) {
        dave.send(QuickJoinRequest{stake}.packet());
        const auto reply = dave.next<JoinRoomReply>();
        EXPECT_TRUE(reply && reply->result != 0) << stake;
    }
}

// The demo tables fill the lobby but nobody plays at them: quick join makes a real table.
TEST_F(LobbyTest, QuickJoinPassesOverTheDemoTables) {
    config_.lobby.demoTablesPerLobby = 2;
    startServer();
    const auto alice = logOn("alice1");
    // Two tables are listed, so the answer below does not come from an empty lobby.
    EXPECT_EQ(enterLobby(alice, kGameHoldem, kChannelSilver).rooms.size(), 2u);
    alice.send(QuickJoinAnyRequest{}.packet());
    EXPECT_TRUE(alice.next<QuickJoinNoRoom>());
}

// Every check of a make-room request, against values a client could send by hand.
TEST_F(LobbyTest, MakeRoomRefusesWhatTheRulesDoNotAllow) {
    startServer();
    const auto alice = logOn("alice1");
    struct Case {
        const char* what;
        std::int32_t gameKind;
        std::int32_t channel;
        MakeRoomRequest request;
    };
    // Alice holds 1,000,000 money and silver: stake 1 of Hold'em asks 20,000,000.
    const Case cases[] = {
        {"stake index below", kGameHoldem, kChannelMoney, makeRequest(-1, 9)},
        {"stake index above", kGameHoldem, kChannelMoney, makeRequest(4, 9)},
        {"stake index far above", kGameHoldem, kChannelMoney, makeRequest(1 << 30, 9)},
        {"Hold'em with 8 seats", kGameHoldem, kChannelMoney, makeRequest(0, 8)},
        {"Big Two with 3 seats", kGameBigTwo, kChannelMoney, makeRequest(0, 3)},
        {"Baccarat with 6 seats", kGameBaccarat, kChannelMoney, makeRequest(0, 6)},
        {"Blackjack with 0 seats", kGameBlackjack, kChannelSilver, makeRequest(0, 0)},
        {"a sit-and-go channel", kGameHoldem, kChannelSitAndGo, makeRequest(0, 9)},
        {"money below the enter money", kGameHoldem, kChannelMoney, makeRequest(1, 9)},
        {"silver below the enter money", kGameBigTwo, kChannelSilver, makeRequest(1, 4)},
    };
    for (const auto& c : cases) {
        // The game kind and the channel of a case take effect by entering that lobby; the request
        // itself carries neither.
        enterLobby(alice, c.gameKind, c.channel);
        alice.send(c.request.packet());
        const auto reply = alice.next<MakeRoomReply>();
        EXPECT_TRUE(reply && reply->result != 0) << c.what;
        // A refusal is one reply and nothing more: no user list follows, and Alice stays in the
        // lobby for the next case.
        alice.expectNothingPending();
    }
    // The sizes each game allows, made and left again. The client's quick join and silver
    // channel ask for 9 seats in every game: more than the game has is its full table.
    struct Allowed {
        std::int32_t gameKind;
        std::uint16_t asked;
        // The size asked for is first cut to the game's full table and then has to be one the game
        // allows. Big Two asked for 9 makes 4, while 3 is under the cut and is refused, as in the
        // cases above.
        std::uint16_t made;
    };
    // 65535 is the largest value the 16-bit field can carry, and it too comes down to 9.
    const Allowed allowed[] = {{kGameHoldem, 9, 9},   {kGameBigTwo, 2, 2},    {kGameBigTwo, 4, 4},
                               {kGameBaccarat, 7, 7}, {kGameBlackjack, 5, 5}, {kGameBigTwo, 9, 4},
                               {kGameBaccarat, 9, 7}, {kGameHoldem, 65535, 9}};
    for (const auto& [gameKind, asked, made] : allowed) {
        TestPlayer watcher = logOn("bobby1");
        enterLobby(watcher, gameKind, kChannelMoney);
        enterLobby(alice, gameKind, kChannelMoney);
        makeTable(alice, makeRequest(0, asked));
        const auto added = watcher.next<LobbyAddRoom>();
        ASSERT_TRUE(added && added->rooms.size() == 1);
        // The size is read from the watcher's news, since makeTable checks the reply and the seat
        // but not the size.
        EXPECT_EQ(added->rooms[0].maxPlayers, made) << gameKind << " asked " << asked;
        alice.send(RoomExitRequest{}.packet());
        EXPECT_TRUE(alice.next<RoomUserLeave>());
        // Alice was the last at the table, so it is removed before her list is sent. That also
        // puts her in the lobby, ready for the next round.
        EXPECT_TRUE(readLobbyList(alice).rooms.empty()) << "the empty table is gone";
    }
}

TEST_F(LobbyTest, AJoinByHandIsCheckedAgainstTheBalanceTheSeatsAndTheLobby) {
    startServer();
    // Thirty million covers the enter money of stake 1, so Alice can make a table that Bobby, with
    // the starting balance, can see but not afford.
    setBalance(userIdOf("alice1"), BalanceKind::Money, 30'000'000);
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    const auto carol = logOn("carol1");
    enterLobby(alice, kGameHoldem, kChannelMoney);
    enterLobby(bobby, kGameHoldem, kChannelMoney);
    enterLobby(carol, kGameBigTwo, kChannelMoney);

    // Stake 1 asks 20,000,000: Alice can, Bobby (1,000,000) cannot.
    const std::uint32_t rich = makeTable(alice, makeRequest(1, 9));
    bobby.next<LobbyAddRoom>();
    bobby.send(joinRequest(rich).packet());
    auto reply = bobby.next<JoinRoomReply>();
    EXPECT_TRUE(reply && reply->result != 0) << "joined a table he cannot afford";

    // A table of another lobby, and one that does not exist.
    for (const std::uint32_t roomId : {rich, rich + 1000, 0u}) {
        carol.send(joinRequest(roomId).packet());
        reply = carol.next<JoinRoomReply>();
        EXPECT_TRUE(reply && reply->result != 0) << roomId;
    }
    // None of the refused joins may have reached the table as an arrival.
    alice.expectNothingPending();

    // A full table: Big Two for two, made by Carol, joined by Dave, refused to a third.
    const auto dave = logOn("dave01");
    enterLobby(dave, kGameBigTwo, kChannelMoney);
    const std::uint32_t pair = makeTable(carol, makeRequest(0, 2));
    dave.next<LobbyAddRoom>();
    dave.send(joinRequest(pair).packet());
    ASSERT_EQ(dave.next<JoinRoomReply>()->result, 0);
    dave.next<RoomUserList>();
    carol.next<RoomUserList>();
    // Bobby enters this lobby after both seats are taken, so he gets the table with his list and
    // has no earlier news to read before the reply.
    enterLobby(bobby, kGameBigTwo, kChannelMoney);
    bobby.send(joinRequest(pair).packet());
    reply = bobby.next<JoinRoomReply>();
    EXPECT_TRUE(reply && reply->result != 0) << "a third player at a table for two";
}

TEST_F(LobbyTest, LeavingATableTellsTheTableAndTheLobbyAndReturnsTheList) {
    startServer();
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    const auto carol = logOn("carol1");
    for (const auto* player : {&alice, &bobby, &carol}) {
        enterLobby(*player, kGameHoldem, kChannelSilver);
    }
    const std::uint32_t roomId = makeTable(alice, makeRequest(0, 9));
    bobby.next<LobbyAddRoom>();
    carol.next<LobbyAddRoom>();
    bobby.send(joinRequest(roomId).packet());
    ASSERT_EQ(bobby.next<JoinRoomReply>()->result, 0);
    bobby.next<RoomUserList>();
    alice.next<RoomUserList>();
    // Carol is still in the lobby and gets the table's seats as they now stand, not just the one
    // that changed.
    const auto seated = carol.next<RoomDetail>();
    ASSERT_TRUE(seated);
    EXPECT_EQ(seated->seats[1].userId, bobby.userId);

    // Bobby leaves: his own user id tells his client to go back to the lobby.
    bobby.send(RoomExitRequest{}.packet());
    const auto own = bobby.next<RoomUserLeave>();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->userId, bobby.userId);
    // The list follows the exit without being asked for. It already shows one player, so the seat
    // has to be freed before the list is built.
    const LobbyEntry back = readLobbyList(bobby);
    ASSERT_EQ(back.rooms.size(), 1u);
    EXPECT_EQ(back.rooms[0].players, 1);
    const auto seen = alice.next<RoomUserLeave>();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->userId, bobby.userId);
    const auto freed = carol.next<RoomDetail>();
    ASSERT_TRUE(freed);
    EXPECT_EQ(freed->seats[1].userId, 0u);

    // The last player leaves: the table goes, for everyone in the lobby.
    alice.send(RoomExitRequest{}.packet());
    EXPECT_TRUE(alice.next<RoomUserLeave>());
    EXPECT_TRUE(readLobbyList(alice).rooms.empty());
    // Bobby is a watcher again since his exit, so he hears of the table's end just as Carol does,
    // who never left the lobby.
    for (const auto* watcher : {&bobby, &carol}) {
        const auto gone = watcher->next<LobbyDelRoom>();
        ASSERT_TRUE(gone);
        EXPECT_EQ(gone->roomId, roomId);
        watcher->expectNothingPending();
    }
    // Back in the lobby: a table request is served again, an exit is refused for the phase.
    alice.send(RoomExitRequest{}.packet());
    alice.expectNothingPending();
}

// A player who disconnects, or logs on again elsewhere, leaves the table and the lobby.
TEST_F(LobbyTest, ADisconnectOrAKickLeavesTheTableCleanly) {
    startServer();
    const auto alice = logOn("alice1");
    const auto carol = logOn("carol1");
    enterLobby(alice, kGameHoldem, kChannelSilver);
    enterLobby(carol, kGameHoldem, kChannelSilver);
    // Alice stays seated through both rounds. That keeps the table alive when Bobby goes, and
    // makes seat 1 the one he takes and frees each time.
    const std::uint32_t roomId = makeTable(alice, makeRequest(0, 9));
    carol.next<LobbyAddRoom>();

    struct Case {
        const char* what;
        bool kick;
    };
    for (const Case c : {Case{"disconnect", false}, Case{"kick", true}}) {
        auto bobby = logOn("bobby1");
        enterLobby(bobby, kGameHoldem, kChannelSilver);
        bobby.send(joinRequest(roomId).packet());
        ASSERT_EQ(bobby.next<JoinRoomReply>()->result, 0) << c.what;
        bobby.next<RoomUserList>();
        alice.next<RoomUserList>();
        carol.next<RoomDetail>();

        // Declared outside the branch so that the second logon stays connected while the checks
        // below run.
        std::optional<TestPlayer> again;
        if (c.kick) {
            // A second logon to the same account closes the first connection, and the seat must be
            // freed just as for a plain disconnect.
            again = logOn("bobby1");
            EXPECT_TRUE(bobby.client->waitClosed()) << c.what;
        } else {
            bobby.client.reset();
        }
        const auto left = alice.next<RoomUserLeave>();
        ASSERT_TRUE(left) << c.what;
        // The user id is kept in the TestPlayer itself, so it can still be read after the client
        // has been reset.
        EXPECT_EQ(left->userId, bobby.userId);
        const auto freed = carol.next<RoomDetail>();
        ASSERT_TRUE(freed) << c.what;
        EXPECT_EQ(freed->seats[1].userId, 0u) << c.what;
        // The table's news came once; nothing else is on its way.
        carol.expectNothingPending();
    }
}

TEST_F(LobbyTest, LobbyRequestsNeedTheLobbyAndTableRequestsATable) {
    startServer();
    const auto alice = logOn("alice1");
    // Taken after the logon and compared as a difference, so that only the six requests below are
    // counted.
    const std::uint64_t refusedBefore = counters().messagesRefusedForPhase.load();
    alice.send(makeRequest(0, 9).packet());
    // No table has been made, but the phase is checked first, so the id does not matter and no
    // JoinRoomReply comes back.
    alice.send(joinRequest(1).packet());
    alice.send(QuickJoinAnyRequest{}.packet());
    alice.send(RoomDetailRequest{1}.packet());
    alice.send(ChatRequest{0, "x", "hello"}.packet());
    alice.send(RoomExitRequest{}.packet());
    alice.expectNothingPending();
    EXPECT_EQ(counters().messagesRefusedForPhase.load() - refusedBefore, 6u);

    // The channel screen leaves the lobby.
    enterLobby(alice, kGameHoldem, kChannelSilver);
    alice.send(EnterChannelRequest{}.packet());
    EXPECT_TRUE(alice.next<EnterChannelReply>());
    // In a lobby without tables this would draw QuickJoinNoRoom. Silence shows that the request
    // was refused because Alice is no longer in one.
    alice.send(QuickJoinAnyRequest{}.packet());
    alice.expectNothingPending();
}

// Starts the server in SetUp, since the clock, the operators and the chat rate must be in place
// before it runs. Tests of this class log players on straight away.
class LobbyChatTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        // The time moves only when a test advances it, so the chat window cannot run out by itself
        // on a slow machine.
        useManualClock(std::chrono::system_clock::time_point(std::chrono::hours(500'000)));
        config_.lobby.chatOperators = {"carol1"};
        // Three lines in ten seconds; the tests below count lines and advance the clock by these
        // numbers.
        config_.lobby.chatRate = {3, std::chrono::seconds(10)};
        startServer();
    }

    // Empty when no line came, so callers check the result before they read it where a missing
    // line is a likely failure.
    static std::optional<ChatLine> chatOf(const TestPlayer& player) {
        return player.next<ChatLine>();
    }
};

TEST_F(LobbyChatTest, ALineReachesTheLobbyNamedByTheServer) {
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    const auto dave = logOn("dave01");
    enterLobby(alice, kGameHoldem, kChannelSilver);
    enterLobby(bobby, kGameHoldem, kChannelSilver);
    enterLobby(dave, kGameBigTwo, kChannelSilver);  // another lobby hears nothing

    // EUC-KR bytes pass as they are; the nickname the client put in is ignored.
    const std::string korean = "\xBE\xC8\xB3\xE7 hi";
    // Alice claims Bobby's nickname here, and both hearers must still see hers.
    alice.send(ChatRequest{0, "bobby1-nick", korean}.packet());
    // The sender is among the hearers: a line comes back to the player who wrote it.
    for (const auto* hearer : {&alice, &bobby}) {
        const auto line = chatOf(*hearer);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->kind, 0);
        EXPECT_EQ(line->text, korean);
        EXPECT_EQ(line->sender, "alice1-nick");
    }
    dave.expectNothingPending();
}

TEST_F(LobbyChatTest, AnOverlongLineIsCutOnACharacterBoundary) {
    const auto alice = logOn("alice1");
    enterLobby(alice, kGameHoldem, kChannelSilver);
    struct Case {
        const char* what;
        std::string text;
        std::string relayed;
    };
    const std::string hangul = "\xB0\xA1";  // one two-byte character
    // The limit is 200 bytes, not characters. With 199 letters the two-byte character would end at
    // byte 201, so it is dropped whole and 199 bytes remain. With 198 the first one ends exactly
    // at 200 and stays, and the second goes.
    const Case cases[] = {
        {"at the limit", std::string(200, 'a'), std::string(200, 'a')},
        {"one over", std::string(201, 'a'), std::string(200, 'a')},
        {"a character across the limit", std::string(199, 'a') + hangul, std::string(199, 'a')},
        {"characters up to the limit", std::string(198, 'a') + hangul + hangul,
         std::string(198, 'a') + hangul},
    };
    for (const auto& c : cases) {
        alice.send(ChatRequest{0, "", c.text}.packet());
        const auto line = chatOf(alice);
        ASSERT_TRUE(line) << c.what;
        EXPECT_EQ(line->text, c.relayed) << c.what;
        // There are four cases and three lines a window, so without this step the last line would
        // be dropped by the rate.
        manualClock_->advance(std::chrono::seconds(10));  // keep under the chat rate
    }
}

TEST_F(LobbyChatTest, NoticesComeOnlyFromOperatorsAndTheRateHoldsEachSession) {
    const auto alice = logOn("alice1");
    const auto carol = logOn("carol1");
    const auto dave = logOn("dave01");
    enterLobby(alice, kGameHoldem, kChannelSilver);
    enterLobby(carol, kGameHoldem, kChannelSilver);
    enterLobby(dave, kGameBigTwo, kChannelMoney);

    // A player's notice kinds, and kinds nobody sends, go nowhere.
    for (const std::uint8_t kind : {3, 4, 1, 2, 9}) {
        alice.send(ChatRequest{kind, "", "free money at table 1"}.packet());
    }
    alice.expectNothingPending();
    carol.expectNothingPending();

    // An operator's notice reaches every lobby, with no sender.
    carol.send(ChatRequest{4, "", "maintenance at nine"}.packet());
    // Dave is in another game and another channel, which an ordinary line would not reach.
    for (const auto* hearer : {&alice, &carol, &dave}) {
        const auto line = chatOf(*hearer);
        ASSERT_TRUE(line);
        EXPECT_EQ(line->kind, 4);
        EXPECT_EQ(line->text, "maintenance at nine");
    }

    // Three lines a window: the fourth is dropped; the next window lets lines through again.
    for (int i = 0; i < 4; ++i) {
        alice.send(ChatRequest{0, "", "line " + std::to_string(i)}.packet());
    }
    // Carol does the reading for this part; the copies that come back to Alice stay unread.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(chatOf(carol)->text, "line " + std::to_string(i));
    }
    carol.expectNothingPending();
    // Exactly the length of the window is enough to open the next one.
    manualClock_->advance(std::chrono::seconds(10));
    alice.send(ChatRequest{0, "", "later"}.packet());
    EXPECT_EQ(chatOf(carol)->text, "later");
}

TEST_F(LobbyChatTest, AtATableALineStaysAtTheTable) {
    const auto alice = logOn("alice1");
    const auto bobby = logOn("bobby1");
    const auto dave = logOn("dave01");
    for (const auto* player : {&alice, &bobby, &dave}) {
        enterLobby(*player, kGameHoldem, kChannelSilver);
    }
    alice.send(makeRequest(0, 9).packet());
    const auto made = alice.next<MakeRoomReply>();
    alice.next<RoomUserList>();
    bobby.next<LobbyAddRoom>();
    dave.next<LobbyAddRoom>();
    bobby.send(joinRequest(made->roomNumber).packet());
    bobby.next<JoinRoomReply>();
    bobby.next<RoomUserList>();
    alice.next<RoomUserList>();
    // Dave reads the news of Bobby's seat here, so that the final check on him is about the chat
    // line alone.
    dave.next<RoomDetail>();

    bobby.send(ChatRequest{0, "", "gl"}.packet());
    EXPECT_EQ(chatOf(alice)->sender, "bobby1-nick");
    EXPECT_EQ(chatOf(bobby)->text, "gl");
    // Dave watches the very lobby that lists this table, so it is the table, not a different
    // lobby, that keeps the line from him.
    dave.expectNothingPending();
}

TEST_F(LobbyTest, TheAccountsRecordPhotoAndMailAreServedToAnyLoggedOnPlayer) {
    // Written straight to the store before the server starts. Should the condition match no
    // account, the avatar check for 7 below would fail.
    runSql("UPDATE accounts SET avatar_index = 7 WHERE login_id = CAST('bobby1' AS BLOB)");
    startServer();
    const auto alice = logOn("alice1");
    const std::uint32_t bobbyId = userIdOf("bobby1");

    alice.send(UserInfoQuery{}.packet());
    const auto info = alice.next<UserInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->userId, alice.userId);
    EXPECT_EQ(info->nickname, "alice1-nick");
    EXPECT_EQ(info->money, 1'000'000);
    EXPECT_EQ(info->silver, 1'000'000);

    // Bobby is not logged on in this test, so the answer has to come from his account and not from
    // a session.
    alice.send(ProfilePhotoRequest{bobbyId}.packet());
    const auto photo = alice.next<ProfilePhoto>();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->userId, bobbyId);
    EXPECT_EQ(photo->kind, 0);
    EXPECT_EQ(photo->avatarValue, 7);
    EXPECT_EQ(photo->length, 0);
    // Ids no account has are not answered.
    for (const std::uint32_t unknown : {0u, 9999u, 0xFFFFFFFFu}) {
        alice.send(ProfilePhotoRequest{unknown}.packet());
    }
    alice.expectNothingPending();

    alice.send(MailListQuery{}.packet());
    const auto mail = alice.next<MailList>();
    ASSERT_TRUE(mail);
    // An account without mail is still answered, with an empty list, unlike the unknown ids above.
    EXPECT_TRUE(mail->mails.empty());
}

}  // namespace
}  // namespace pelora::server
