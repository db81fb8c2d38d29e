// One Big Two table frame during the deal with every animation running: the 52 cards of a
// four-player deal in flight (each a sequence of delay, sound, move, rotation and face), a turn
// bar running down with its blinking marker, the win effect at a seat and the looping win
// animation. A frame is the director's frame (the main controller's pump and every action).
// When a deal has landed the next one starts, outside the timing. Goal: under 500 us per frame
// in the release build. The client runs without a connection: the main controller under the
// headless director, the real table and its shipped layout.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/game_main.h"
#include "app/scene_factory.h"
#include "app/scene_ids.h"
#include "engine/core/director.h"
#include "net/messages/bigtwo_messages.h"
#include "net/messages/room_messages.h"
#include "rules/card.h"
#include "tables/bigtwo/room_bigtwo.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLocalSeat = 1;

CRoom_BigTwo* startTable() {
    registerScene(kSceneBigTwo, [] { return std::make_shared<CRoom_BigTwo>(); });
    engine::Director& director = engine::Director::instance();
    director.resetForTesting();
    director.setDesignResolution(1280, 720, engine::ResolutionPolicy::SHOW_ALL);
    director.runWithScene(CGameMain::createScene());
    director.advance(kFrame);
    if (g_GameMain == nullptr) {
        return nullptr;
    }
    g_GameMain->My_Infomation.userId = 4711;
    g_GameMain->m_Room.seatNumber = kLocalSeat;
    g_GameMain->m_EffectOff = 1;
    g_GameMain->changeScene(kSceneBigTwo);
    director.advance(kFrame);
    return dynamic_cast<CRoom_BigTwo*>(g_GameMain->GetCurrentScene());
}

void dispatch(CRoom_BigTwo& table, const CPacket& message) {
    CPacket copy = message;
    copy.seekRead(0);
    table.DispatchPacket(copy);
}

void BM_BigTwoFrameDuringTheDeal(benchmark::State& state) {
    CRoom_BigTwo* table = startTable();
    if (table == nullptr) {
        state.SkipWithError("no table");
        return;
    }
    BigTwoStartRound start;
    start.gameNumber = 1;
    start.bossSeat = 0;
    start.eventTarget = 1;
    BigTwoDealCard deal;
    deal.gameNumber = 1;
    for (int seat = 0; seat < 4; ++seat) {
        start.seats.push_back({seat, 100'000});
        BigTwoDealtHand hand;
        hand.seat = seat;
        for (int i = 0; i < 13; ++i) {
            hand.cards[static_cast<size_t>(i)] = seat == kLocalSeat ? i * 4 : kNoCard;
        }
        deal.hands.push_back(hand);
    }
    const CPacket startPacket = start.packet();
    const CPacket dealPacket = deal.packet();
    const CPacket endPacket = RoomEndRound{}.packet();
    engine::Director& director = engine::Director::instance();

    auto newDeal = [&] {
        dispatch(*table, endPacket);
        dispatch(*table, startPacket);
        dispatch(*table, dealPacket);
        table->startTurnTimer(3, 15, 100);
        table->setAni_Win(2);
        table->call_AniWin();
    };
    newDeal();
    float left = table->turnTime();
    // The deal must really be under way: cards have left the deck after a few frames.
    for (int i = 0; i < 10; ++i) {
        director.advance(kFrame);
    }
    left -= 10 * kFrame;
    const std::shared_ptr<engine::ui::ImageView> first = table->poolCard(0, 0);
    if (table->handViews(0).size() != 13 || first->getPosition() == engine::Vec2{640, 776}) {
        state.SkipWithError("the deal did not start");
        return;
    }
    for (auto _ : state) {
        director.advance(kFrame);
        left -= kFrame;
        if (left <= 0) {
            state.PauseTiming();
            newDeal();
            left = table->turnTime();
            state.ResumeTiming();
        }
    }
    director.resetForTesting();
}
BENCHMARK(BM_BigTwoFrameDuringTheDeal)->Unit(benchmark::kMicrosecond);

}  // namespace
