// One Hold'em table frame at a full table of nine during the pocket deal, with every animation
// of the table running at once: the eighteen cards in the air, the turn clock, the award
// event's prize popping in, the reel game's three reels and its machine, a jackpot banner
// looping at a seat, the jackpot counter's redraw and the bets' chips. A frame is the
// director's frame (the main controller's pump, the table's per-frame update and every action
// and timeline); every 90 frames the next deal starts (its messages are handled inside that
// frame), so the cards never land for good. The second benchmark adds the drawing of each frame
// by the software renderer onto a 1280 x 720 target (this machine has no GPU; a device draws on
// its own). Goal: under 500 us a frame in the release build. The client runs without a
// connection, under the headless director, with the shipped layout and the generated art.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"
#include "engine/core/director.h"
#include "engine/window/test_surface.h"
#include "net/messages/holdem_messages.h"
#include "net/messages/table_messages.h"
#include "rules/card.h"
#include "tables/holdem/room_holdem.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerDeal = 90;
constexpr uint32_t kLocalId = 4711;

CRoom_Holdem* startTable() {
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
    main.My_Infomation.userId = kLocalId;
    main.My_Infomation.money = 200'000'000;
    main.m_Channel = 1;
    main.m_GameKind = 6;
    main.m_GameValues[6] = 9'876'543'210;
    main.m_Room.seatNumber = 0;
    main.m_Room.stakeMoney = 1'000'000;
    main.changeScene(kSceneHoldem);
    director.advance(kFrame);
    return dynamic_cast<CRoom_Holdem*>(main.GetCurrentScene());
}

void deliver(CRoom_Holdem& table, const CPacket& message) {
    CPacket packet = message;
    table.DispatchPacket(packet);
}

CPacket nineSeats() {
    RoomUserList list;
    for (int32_t seat = 0; seat < kHoldemSeatCount; ++seat) {
        RoomUserRecord user;
        user.seat = seat;
        user.userId = seat == 0 ? kLocalId : 100 + static_cast<uint32_t>(seat);
        user.nickname = "player" + std::to_string(seat);
        user.money = 50'000'000;
        list.users.push_back(user);
    }
    return list.packet();
}

// The messages of one deal: the round start with the award event due, the blinds, the cards,
// the reel game, a jackpot at seat 4 and the first turn.
std::vector<CPacket> oneDeal(int32_t game) {
    std::vector<CPacket> deal;
    RoomStartRound start;
    start.gameNumber = game;
    start.bossSeat = 8;
    start.eventCount = start.eventTarget = 30;
    start.eventPrize = 10'000'000;
    HoldemDealCard cards;
    cards.gameNumber = game;
    for (int32_t seat = 0; seat < kHoldemSeatCount; ++seat) {
        start.seats.push_back({seat, 50'000'000});
        const int32_t first = seat == 0 ? 12 : kNoCard;
        const int32_t second = seat == 0 ? 51 : kNoCard;
        cards.pockets.push_back({seat, first, second});
    }
    deal.push_back(start.packet());
    deal.push_back(HoldemBet{.gameNumber = game,
                             .seat = 0,
                             .action = kHoldemSmallBlind,
                             .money = 49'500'000,
                             .bet = 500'000,
                             .pot = 500'000,
                             .callLevel = 500'000}
                       .packet());
    deal.push_back(HoldemBet{.gameNumber = game,
                             .seat = 1,
                             .action = kHoldemBigBlind,
                             .money = 49'000'000,
                             .bet = 1'000'000,
                             .pot = 1'500'000,
                             .callLevel = 1'000'000}
                       .packet());
    deal.push_back(cards.packet());
    deal.push_back(
        HoldemReelEvent{.awardLevel = 2, .symbol1 = 1, .symbol2 = 1, .symbol3 = 1}.packet());
    deal.push_back(
        RoomJackpotWin{.userId = 104, .nickname = "player4", .prize = 123'456'789, .money = 1}
            .packet());
    deal.push_back(HoldemTurn{.gameNumber = game, .dealerSeat = 8, .turnSeat = 2}.packet());
    return deal;
}

void runDeals(benchmark::State& state, bool draw) {
    CRoom_Holdem* table = startTable();
    if (table == nullptr) {
        state.SkipWithError("no Hold'em table");
        return;
    }
    // Made after the director's reset, which would forget the target's frame size.
    std::optional<engine::testing::TestSurface> target;
    if (draw) {
        target.emplace(1280, 720);
        if (!target->ok()) {
            state.SkipWithError("no software renderer");
            return;
        }
    }
    engine::testing::TestSurface* surface = target ? &*target : nullptr;
    deliver(*table, nineSeats());
    if (table->GetUserSize() != kHoldemSeatCount) {
        state.SkipWithError("the nine seats are not taken");
        return;
    }
    // The deals, made before the clock runs: the server's bytes are not the table's work.
    std::vector<std::vector<CPacket>> deals;
    for (int32_t game = 1; game <= 8; ++game) {
        deals.push_back(oneDeal(game));
    }
    const CPacket endRound = RoomEndRound{}.packet();
    engine::Director& director = engine::Director::instance();
    if (surface != nullptr) {
        surface->draw(*director.runningScene());  // uploads every picture and text once
    }
    int frame = 0;
    size_t next = 0;
    int64_t animated = 0;
    for (auto _ : state) {
        if (frame % kFramesPerDeal == 0) {
            deliver(*table, endRound);
            for (const CPacket& message : deals[next++ % deals.size()]) {
                deliver(*table, message);
            }
        }
        director.advance(kFrame);
        if (surface != nullptr) {
            surface->draw(*director.runningScene());
        }
        ++frame;
        if (frame % kFramesPerDeal == 10) {
            animated += static_cast<int64_t>(director.actionManager().targetCount());
        }
    }
    // Nodes with running actions, ten frames into each deal.
    state.counters["animated"] =
        static_cast<double>(animated) / std::max<int64_t>(1, frame / kFramesPerDeal);
    state.counters["award"] = table->awardEventOn() ? 1 : 0;
    state.counters["reels"] = table->reelGameOn() ? 1 : 0;
}

void BM_HoldemTableFrameDuringADeal(benchmark::State& state) {
    runDeals(state, false);
}
BENCHMARK(BM_HoldemTableFrameDuringADeal)->Unit(benchmark::kMicrosecond);

void BM_HoldemTableFrameDuringADealDrawn(benchmark::State& state) {
    runDeals(state, true);
}
BENCHMARK(BM_HoldemTableFrameDuringADealDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
