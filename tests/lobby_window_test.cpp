// A look at the lobby as a player sees it: the whole client against the scripted peer, fed a
// few tables with seated players, drawn in a real window. Run by hand under a display (Xvfb
// will do), for screenshots; it is not part of the suite:
//   PELORA_LOOK_SECONDS=8 PELORA_LOOK_SCREEN=lobby build/tests/pelora_e2e_tests
//       --gtest_also_run_disabled_tests --gtest_filter='LobbyWindow.*'
// PELORA_LOOK_SCREEN picks what is shown: "lobby" (a table page), "make" (the make-room
// dialog), "password" (the locked-table dialog), "table" (a joined table not built yet),
// "bigtwo" (a 2-seat Big Two table).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/widgets/page_view.h"
#include "engine/window/sdl_window.h"
#include "net/messages/lobby_messages.h"
#include "net/messages/room_messages.h"
#include "net/opcodes.h"
#include "rules/stake_tables.h"
#include "scenes/lobby/lobby_holdem.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace {

using harness::ClientHarness;

// Builds one nine-seat list entry whose entry fee and stake come from the same rules tables as the
// game, looked up for kind 6 at the given stake index. The password field carries only a marker:
// "*" makes a table locked, and the empty default leaves it open. Seat user ids stay at their
// default here, so who sits where arrives later in a RoomDetail.
LobbyRoomRecord table(uint32_t id, int stake, uint16_t players, const char* password = "") {
    LobbyRoomRecord room;
    room.roomId = id;
    room.password = password;
    room.players = players;
    room.maxPlayers = 9;
    room.enterMoney = getRoomEnterMoney(6, stake, 4);
    room.stakeMoney = getRoomStakeMoney(6, stake, 4);
    room.enterable = 1;
    return room;
}

TEST(LobbyWindow, DISABLED_ShowsTheLobbyInAWindow) {
    // Checked before the client starts, so a machine without a display reports a skip instead of
    // failing when the window is opened at the end.
    if (!engine::displayAvailable()) {
        GTEST_SKIP() << "no display";
    }
    const char* seconds = std::getenv("PELORA_LOOK_SECONDS");
    const char* screenName = std::getenv("PELORA_LOOK_SCREEN");
    // getenv returns null for an unset variable, and a std::string must not be built from null. A
    // name that matches none of the branches below leaves the lobby as it was entered.
    const std::string screen = screenName ? screenName : "lobby";
    ClientHarness client;
    // The scripted peer answers only after the client has asked; its version reply is what lets
    // the client go on to the login scene.
    ASSERT_TRUE(client.advanceUntilSent(OP_CS_VERSION_CHECK));
    client.send(entry_messages::versionCheck(0));
    ASSERT_TRUE(client.advanceUntil([&] { return client.main().m_CurSceneId == kSceneLogin; }));
    CGameMain& main = client.main();
    // No login takes place. The player's data is written straight into the client's state, and
    // before the scene change, so the lobby finds it when it is built.
    main.My_Infomation.userId = 4711;
    main.My_Infomation.nickname = "demo";
    main.My_Infomation.money = 75'500'000;
    main.My_Infomation.cash = 1'200;
    main.My_Infomation.safeMoney = 3'000'000;
    main.My_Infomation.avatarKind = 0;
    main.My_Infomation.avatarIndex = 4;
    main.m_Channel = 1;
    // Has to agree with the kind given to the stake lookups: 7 for the two-seat table below, 6 in
    // table().
    main.m_GameKind = screen == "bigtwo" ? 7 : 6;
    main.m_GameValues[6] = 12'345'678'901;
    main.m_Flags[3] = 0;
    main.setNextScene(kSceneLobby);
    ASSERT_TRUE(client.advanceUntil([&] { return main.m_CurSceneId == kSceneLobby; }));
    // One open table with 4 of 9 seats taken, one locked with 2, and one full. The later page
    // numbers rely on this order: page 0 holds the make-room button, page 1 is table 1 and page 2
    // is table 2.
    client.send(LobbyAddRoom{{table(1, 1, 4), table(2, 0, 2, "*"), table(3, 2, 9)}}.packet());
    client.advance(30);
    auto pages = std::dynamic_pointer_cast<engine::ui::PageView>(client.find("PageView_Room"));
    ASSERT_TRUE(pages);
    if (screen == "bigtwo") {
        LobbyRoomRecord two;
        two.roomId = 9;
        two.players = 2;
        two.maxPlayers = 2;
        two.enterMoney = getRoomEnterMoney(7, 0, 4);
        two.stakeMoney = getRoomStakeMoney(7, 0, 4);
        two.enterable = 1;
        // The same ids return in the RoomDetail below, in the same seat order.
        two.seatUserIds = {201, 202};
        client.send(LobbyAddRoom{{two}}.packet());
        client.advance(10);
        // The new table is taken to be on the last page. Its seats are sent after the page is in
        // view, as a server would answer the page's request for them.
        pages->scrollToPage(pages->getPageCount() - 1);
        client.advance(5);
        client.send(RoomDetail{.roomId = 9,
                               .seats = {{.userId = 201,
                                          .nickname = "south",
                                          .money = 400'000,
                                          .avatarKind = 0,
                                          .avatarIndex = 2},
                                         {.userId = 202,
                                          .nickname = "north",
                                          .money = 900'000,
                                          .avatarKind = 0,
                                          .avatarIndex = 6}}}
                        .packet());
        client.advance(10);
    } else if (screen == "lobby" || screen == "password") {
        pages->scrollToPage(screen == "lobby" ? 1 : 2);
        client.advance(5);
        // The id must belong to the page just scrolled to, or the seats would describe a table
        // that is not in view.
        RoomDetail detail{.roomId = screen == "lobby" ? 1u : 2u};
        const char* names[] = {"alice", "bob", "chen", "dorj"};
        for (uint32_t seat = 0; seat < 9; ++seat) {
            // Seats 0, 2, 4 and 6 take the four names. Seat 8 is even too, but 8 / 2 = 4 is past
            // the end of the array, so it stays empty. Seat 2, for example, is "bob" with user id
            // 102 and 5,000,000.
            if (seat % 2 == 0 && seat / 2 < 4) {
                detail.seats.push_back({.userId = 100 + seat,
                                        .nickname = names[seat / 2],
                                        .money = 1'000'000 * (seat + 3),
                                        .avatarKind = 0,
                                        .avatarIndex = static_cast<int32_t>(seat + 1)});
            } else {
                // An empty seat still gets an entry, with user id 0, because a seat is known by
                // its position in the list.
                detail.seats.push_back({.userId = 0});
            }
        }
        client.send(detail.packet());
        client.advance(10);
        if (screen == "password") {
            client.tap(*pages->getPage(2), "bg_room/play");
            // Gives the password dialog time to open before text is typed into it. The text is not
            // submitted, so the dialog stays up for the picture.
            client.advance(2);
            client.typeInPopup(popup::kEnterSecretRoom, "bg/input_pwd", "abc");
        }
    } else if (screen == "make") {
        client.tap(*pages->getPage(0), "make_room");
    } else if (screen == "table") {
        RoomBlock block{.number = 3, .title = "friday night", .maxPlayers = 9};
        // Sent without a join request from the client: a successful result with a room block is
        // enough to move it to the table scene.
        client.send(JoinRoomReply{.result = 0, .gameKind = 6, .room = block}.packet());
        client.advanceUntil([&] { return main.m_CurSceneId == kSceneHoldem; });
    }
    client.advance(90);  // the bottom bar's bounce

    std::unique_ptr<engine::SdlWindow> window = engine::SdlWindow::open();
    ASSERT_TRUE(window);
    // Counted from here, so the setup does not shorten the viewing time. Unset means 5 seconds;
    // text that is not a number becomes 0 through atoi, and the loop ends at once.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 5);
    while (std::chrono::steady_clock::now() < until) {
        window->pumpEvents();
        // One client step for each drawn frame keeps animations running while the window is open.
        client.advance(1);
        window->drawFrame();
    }
}

}  // namespace
