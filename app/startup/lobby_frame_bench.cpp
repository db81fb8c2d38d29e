// One lobby frame with 500 tables listed and a table page current, while the server sends 50
// seat updates a second (at 60 frames a second: one update in five frames of six). A frame is
// the director's frame (the main controller's pump, the lobby's per-frame jackpot redraw, the
// actions) plus, in the frames that carry one, the lobby's handling of the seat update. The
// updates go to the lobby directly: the frame decoding in front of it is measured elsewhere.
// Goal: under 200 us per frame in the release build. The client runs without a connection:
// the main controller under the headless director, the real screens and the shipped layout.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"
#include "engine/core/director.h"
#include "engine/widgets/page_view.h"
#include "net/messages/lobby_messages.h"
#include "net/opcodes.h"
#include "rules/stake_tables.h"
#include "scenes/lobby/lobby_holdem.h"
#include "ui/popup_ids.h"

namespace {

constexpr uint32_t kTables = 500;
constexpr float kFrame = 1.0f / 60.0f;

// The main controller as the only child of the running scene, with the lobby current.
CLobby_Holdem* startLobby() {
    static bool registered = false;
    if (!registered) {
        registerBuiltinScenes();
        registerBuiltinPopups();
        registered = true;
    }
    engine::Director& director = engine::Director::instance();
    director.resetForTesting();
    director.setDesignResolution(1280, 720, engine::ResolutionPolicy::SHOW_ALL);
    director.runWithScene(CGameMain::createScene());
    director.advance(kFrame);
    if (g_GameMain == nullptr) {
        return nullptr;
    }
    CGameMain& main = *g_GameMain;
    main.My_Infomation.userId = 4711;
    main.My_Infomation.money = 200'000'000;
    main.m_Channel = 1;
    main.m_GameKind = 6;
    main.m_GameValues[6] = 9'876'543'210;
    main.changeScene(kSceneLobby);
    director.advance(kFrame);
    return dynamic_cast<CLobby_Holdem*>(main.GetCurrentScene());
}

LobbyRoomRecord tableRecord(uint32_t id) {
    const int stake = static_cast<int>(id % 4);
    LobbyRoomRecord room;
    room.roomId = id;
    room.title = "table";
    room.maxPlayers = 9;
    room.players = static_cast<uint16_t>(id % 9);
    room.enterMoney = getRoomEnterMoney(6, stake, 4);
    room.stakeMoney = getRoomStakeMoney(6, stake, 4);
    room.enterable = 1;
    room.seatUserIds.assign(9, 0);
    for (uint32_t seat = 0; seat < room.players; ++seat) {
        room.seatUserIds[seat] = id * 10 + seat;
    }
    return room;
}

CPacket seatUpdate(uint32_t roomId, uint32_t round) {
    RoomDetail detail{.roomId = roomId};
    for (uint32_t seat = 0; seat < 9; ++seat) {
        if ((seat + round) % 3 == 0) {
            detail.seats.push_back({.userId = 0});
        } else {
            detail.seats.push_back({.userId = roomId * 10 + seat,
                                    .nickname = "player" + std::to_string(seat),
                                    .money = 1'000'000 + round,
                                    .avatarKind = 0,
                                    .avatarIndex = static_cast<int32_t>(seat + 1)});
        }
    }
    return detail.packet();
}

void BM_LobbyFrameWith500Tables(benchmark::State& state) {
    CLobby_Holdem* lobby = startLobby();
    if (lobby == nullptr) {
        state.SkipWithError("no lobby");
        return;
    }
    // Three frames' worth of tables.
    for (uint32_t first = 1; first <= kTables; first += 200) {
        LobbyAddRoom add;
        for (uint32_t id = first; id < first + 200 && id <= kTables; ++id) {
            add.rooms.push_back(tableRecord(id));
        }
        CPacket packet = add.packet();
        lobby->DispatchPacket(packet);
    }
    if (lobby->rooms().size() != kTables) {
        state.SkipWithError("tables missing");
        return;
    }
    auto pages =
        std::dynamic_pointer_cast<engine::ui::PageView>(lobby->findByPath("PageView_Room"));
    pages->scrollToPage(1);

    // The updates, made before the clock runs: the server's bytes are not the lobby's work.
    std::vector<CPacket> updates;
    for (uint32_t i = 0; i < 600; ++i) {
        updates.push_back(seatUpdate(1 + (i * 37) % kTables, i));
    }
    size_t frame = 0;
    size_t next = 0;
    for (auto _ : state) {
        if (frame % 6 != 5) {
            CPacket update = updates[next++ % updates.size()];
            lobby->DispatchPacket(update);
        }
        engine::Director::instance().advance(kFrame);
        ++frame;
    }
    state.counters["tables"] = static_cast<double>(lobby->rooms().size());
    state.counters["pages"] = static_cast<double>(pages->getPageCount());
}
BENCHMARK(BM_LobbyFrameWith500Tables)->Unit(benchmark::kMicrosecond);

// The jackpot redraw alone, the lobby's every-frame work.
void BM_JackpotRedraw(benchmark::State& state) {
    CLobby_Holdem* lobby = startLobby();
    if (lobby == nullptr) {
        state.SkipWithError("no lobby");
        return;
    }
    CGameMain& main = *g_GameMain;
    int64_t value = 123'456'789'012'345;
    for (auto _ : state) {
        main.m_GameValues[6] = value++;
        lobby->update(kFrame);
    }
}
BENCHMARK(BM_JackpotRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
