#pragma once
// CRoom_BigTwo: the Big Two table. Four seats, the local player's at the bottom and the others
// clockwise from the left; thirteen cards each, dealt from above the table; the turn bar of the
// seat to play; the local player's card selection, the sort slider, "play" and "pass"; the play
// on the table with its combination's name; the result at the seats, the win or lose
// animation and the result lines in the chat box. The server runs the game; the table mirrors
// what it reports, checks a selection against the table's combination before sending it
// (rules/bigtwo_rules.h) and tells the server when its deal animation has ended. Seats, users,
// money, the boss mark and the booked exit come from CTableScene.
//
// The class is split by concern: room_bigtwo.cpp builds the table and runs the round flow,
// bigtwo_deal.cpp the deal, bigtwo_play.cpp the selection and the plays, bigtwo_dispatch.cpp
// the messages, bigtwo_result.cpp the result display.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/layout/timeline.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/progress_timer.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/text.h"
#include "rules/bigtwo_rules.h"
#include "tables/bigtwo/card_row.h"
#include "tables/game_result_info.h"
#include "tables/table_scene.h"
#include "ui/layout_binding.h"

// The Big Two widgets of one seat panel, below the panel itself.
struct BigTwoSeatWidgets {
    std::shared_ptr<engine::Node> root;
    std::shared_ptr<engine::Node> m_Cover;
    std::shared_ptr<engine::Node> m_BgTimer;
    std::shared_ptr<engine::Node> m_Turn;
    std::shared_ptr<engine::ui::Text> m_Count;
    std::shared_ptr<engine::Node> m_SignPass;
    std::shared_ptr<engine::Node> m_BgIncome;
    std::shared_ptr<engine::ProgressTimer> m_Timer;  // made by the table inside "bg_timer"

    static constexpr auto kLayout =
        layout("(Big Two seat)", required(&BigTwoSeatWidgets::m_Cover, "cover"),
               required(&BigTwoSeatWidgets::m_BgTimer, "bg_timer"),
               required(&BigTwoSeatWidgets::m_Turn, "turn"),
               required(&BigTwoSeatWidgets::m_Count, "count"),
               required(&BigTwoSeatWidgets::m_SignPass, "sign_pass"),
               optional(&BigTwoSeatWidgets::m_BgIncome, "bg_income"));
};

// The win/loss panel of one seat.
struct BigTwoIncomeWidgets {
    std::shared_ptr<engine::Node> root;
    std::shared_ptr<engine::Node> m_WinMoney;
    std::shared_ptr<engine::ui::Text> m_WinText;
    std::shared_ptr<engine::Node> m_LoseMoney;
    std::shared_ptr<engine::ui::Text> m_LoseText;

    static constexpr auto kLayout =
        layout("(Big Two income)", required(&BigTwoIncomeWidgets::m_WinMoney, "bg_winmoney"),
               required(&BigTwoIncomeWidgets::m_WinText, "bg_winmoney/income"),
               required(&BigTwoIncomeWidgets::m_LoseMoney, "bg_losemoney"),
               required(&BigTwoIncomeWidgets::m_LoseText, "bg_losemoney/income"));
};

class CRoom_BigTwo : public CTableScene {
public:
    static constexpr int kSeats = 4;
    static constexpr int kHandSize = 13;
    static constexpr float kTurnSeconds = 15.0f;

    CRoom_BigTwo();
    const char* typeName() const override { return "CRoom_BigTwo"; }
    void update(float /*dt*/) override {}

    // ---- what the table shows, for tests and the screen dump ---------------------------
    int gameNumber() const { return gameNumber_; }
    int turnSlot() const { return turnSlot_; }
    int lastDownSlot() const { return lastDownSlot_; }
    float turnTime() const { return turnTime_; }
    bool eventRound() const { return eventRound_; }
    int tableJokbo() const { return table_.jokbo; }
    const BigTwoTable& tableCombination() const { return table_; }
    const std::vector<int>& selectedCards() const { return selectedCards_; }
    const std::vector<int>& handCards(int seat) const;
    const std::vector<int>& downCards(int seat) const;
    const std::vector<std::shared_ptr<engine::ui::ImageView>>& handViews(int seat) const;
    const std::vector<std::shared_ptr<engine::ui::ImageView>>& downViews(int seat) const;
    const std::vector<_T_GAME_RESULT_INFO>& results() const { return results_; }
    const BigTwoSeatWidgets* bigTwoSeat(int seat) const;
    const BigTwoIncomeWidgets* incomePanel(int seat) const;
    // The card image `index` (0..12) of a seat's pool; null outside.
    std::shared_ptr<engine::ui::ImageView> poolCard(int seat, int index) const;
    // Where a seat is drawn: 0 bottom (the local player), 1 left, 2 top, 3 right.
    int screenPosition(int seat) const;
    bool localWon() const { return localWon_; }

    // ---- round flow ---------------------------------------------------------------------
    void Reset_Board();
    void On_StartRound();
    void On_DealCard();
    void Set_DealCard();
    void On_TurnStart();
    void SetTurnSlot(int slot, float seconds);
    void startTurnTimer(int slot, float seconds, float startPercent);
    void stopTurnTimer(int slot);
    void On_ChangeBoss();
    void On_ShowDown();
    void On_EndRound() { Reset_Board(); }
    void On_WaitRound() {}
    engine::Vec2 getCardHandPos(int slot, int index) const;
    engine::Vec2 getCardDownPos(int slot, int index) const;
    int getLeftCardCount(int slot) const;
    static int GetCardImageIndex(int code);
    static void SetCardNumber(engine::ui::ImageView& image, int code);

    // ---- selection and plays ------------------------------------------------------------
    void On_TouchEvent_Card(const engine::Node& widget);
    // The sort slider moved (released: the ball springs back to the middle).
    void On_SliderEvent(engine::ui::Slider::EventType type);
    // "play" or "pass" touched.
    void On_TouchEvent_Play(const std::string& buttonName);
    bool canDownCard() const;
    static std::string GetJokboText(int type, const std::vector<int>& ranks);
    void On_DownCard(int slot);
    void resetMyTurn();

    // ---- results ------------------------------------------------------------------------
    void On_Result();
    void setAni_Win(int slot);
    void call_AniWin();
    void call_AniLose();
    void SetResultMessage();

protected:
    bool bindWidgets() override;
    void onEnterTable() override;
    void onTableMessage(CPacket& packet) override;

private:
    int localSeat() const;
    bool isLocalSeat(int seat) const { return seat == localSeat(); }
    bool localPlaying() const { return isInRound(localSeat()); }
    bool bindSeat(int position, const std::shared_ptr<engine::Node>& panel,
                  const std::shared_ptr<engine::Node>& incomePanel);
    bool makeCardPool();
    bool loadResultAnimations();
    void hideSeatSigns(int seat);
    // The deal order from the boss round the table, seats in the hand only.
    std::vector<int> dealSeats() const;
    // Gives a dealt card its flight from the deck; `last` ends the deal.
    void flyDealtCard(int seat, int index, float delay, bool last);
    // Puts a seat's image at once where it lies in the hand or on the table.
    void placeCard(engine::ui::ImageView& image, int seat, engine::Vec2 at, int code);
    float seatRotation(int seat) const;
    void sendToDeck(engine::ui::ImageView& image);
    void showFace(engine::ui::ImageView& image, int code) const;
    void setRaised(engine::ui::ImageView& image, int seat, int index, bool raised);
    // After a sort: every image shows the code at its index, raised when that code is selected.
    void refreshHandFaces();
    void playSeatVoice(int seat, int column);
    void send(CPacket packet) const;

    // Message handlers: read the whole message, check it against the table, then act.
    void On_StartRoundMessage(CPacket& packet);
    void On_DealCardMessage(CPacket& packet);
    void On_TurnSlotMessage(CPacket& packet);
    void On_DownCardMessage(CPacket& packet);
    void On_ChangeBossMessage(CPacket& packet);
    void On_OpenHandsMessage(CPacket& packet);
    void On_ResultMessage(CPacket& packet);
    void On_TableState(CPacket& packet);
    void On_JackpotWin(CPacket& packet);

    void On_Play() { On_TouchEvent_Play("play"); }
    void On_Pass() { On_TouchEvent_Play("pass"); }
    void On_ChatBox();

    // Widgets.
    std::shared_ptr<engine::Node> m_Players, m_Income, m_CardsPanel, m_BossMark;
    std::shared_ptr<engine::ui::Button> m_PlayButton, m_PassButton, m_Exit;
    std::shared_ptr<engine::ui::Slider> m_SortSlider;
    std::shared_ptr<engine::Node> m_BgJokbo;
    std::shared_ptr<engine::ui::Text> m_Jokbo;
    std::shared_ptr<engine::ui::Text> m_Title;
    std::shared_ptr<engine::Node> m_WinEffectHolder, m_AniResult;
    std::shared_ptr<engine::Timeline> winEffectTimeline_, aniWinTimeline_, aniLoseTimeline_;
    std::shared_ptr<engine::Node> winEffectNode_, aniWinNode_, aniLoseNode_;
    std::array<BigTwoSeatWidgets, kSeats> seatWidgets_;
    std::array<BigTwoIncomeWidgets, kSeats> incomeWidgets_;
    std::array<std::array<std::shared_ptr<engine::ui::ImageView>, kHandSize>, kSeats> cardPool_;
    std::array<int, kSeats> screenPosition_{};

    // The hand.
    float turnTime_ = 0;
    int turnSlot_ = -1;
    int gameNumber_ = 0;
    int lastDownSlot_ = -1;
    bool sortedByNumber_ = false;
    bool sortedByPattern_ = false;
    bool eventRound_ = false;
    bool localWon_ = false;
    float maxCardGap_ = 80.0f;
    float selectLift_ = 20.0f;
    engine::Vec2 deckPos_{640, 776};
    std::array<CardArea, kSeats> handArea_{};
    std::array<CardArea, kSeats> downArea_{};
    std::array<std::vector<int>, kSeats> handCards_;
    std::array<std::vector<int>, kSeats> downCards_;
    std::array<std::vector<std::shared_ptr<engine::ui::ImageView>>, kSeats> handViews_;
    std::array<std::vector<std::shared_ptr<engine::ui::ImageView>>, kSeats> downViews_;
    BigTwoTable table_;
    std::vector<int> selectedCards_;
    std::vector<_T_GAME_RESULT_INFO> results_;

public:
    // Declared after the members it names.
    static constexpr auto kLayout = layout(
        "Room/Layer_Room_BigTwo.csb", required(&CRoom_BigTwo::m_Players, "players"),
        required<engine::ui::Widget>("players/player_0"),
        required<engine::ui::Widget>("players/player_1"),
        required<engine::ui::Widget>("players/player_2"),
        required<engine::ui::Widget>("players/player_3"),
        required(&CRoom_BigTwo::m_Income, "income"), required<engine::Node>("income/player_0"),
        required<engine::Node>("income/player_1"), required<engine::Node>("income/player_2"),
        required<engine::Node>("income/player_3"), required(&CRoom_BigTwo::m_CardsPanel, "cards"),
        button(&CRoom_BigTwo::m_PlayButton, "game_ui/play", &CRoom_BigTwo::On_Play),
        button(&CRoom_BigTwo::m_PassButton, "game_ui/pass", &CRoom_BigTwo::On_Pass),
        required(&CRoom_BigTwo::m_SortSlider, "game_ui/sort_card"),
        required(&CRoom_BigTwo::m_BgJokbo, "game_ui/bg_jokbo"),
        required(&CRoom_BigTwo::m_Jokbo, "game_ui/bg_jokbo/jokbo"),
        required(&CRoom_BigTwo::m_BossMark, "boss_mark"),
        required(&CRoom_BigTwo::m_Exit, "menu/exit"),
        optionalButton("menu/chat_box", &CRoom_BigTwo::On_ChatBox),
        required(&CRoom_BigTwo::m_WinEffectHolder, "Node_WinEffect"),
        required(&CRoom_BigTwo::m_AniResult, "Node_AniResult"),
        optional(&CRoom_BigTwo::m_Title, "title"));
};
