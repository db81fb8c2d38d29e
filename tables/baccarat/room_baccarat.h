#pragma once
// CRoom_Baccarat: the Baccarat room. Seven seats at fixed places; the people seated watch the
// rounds the server deals. The table shows each round's start (the seats' money), the cards of
// the player's and the banker's hands flying from the shoe as the server puts them down, the
// winner on the felt and in the sliding record panel. The betting controls are bound and stay
// disabled: nobody bets at this table. Seats, users, money and the exit come from CTableScene.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/text.h"
#include "net/messages/baccarat_messages.h"
#include "tables/table_scene.h"
#include "ui/layout_binding.h"

class CRoom_Baccarat : public CTableScene {
public:
    static constexpr int kSeats = baccarat_wire::kSeats;
    static constexpr int kHandSlots = static_cast<int>(baccarat_wire::kHandCards);
    // The record panel keeps the latest winners, the oldest first.
    static constexpr int kRecordMarks = 20;
    static constexpr int kNoWinner = -1;

    CRoom_Baccarat();
    const char* typeName() const override { return "CRoom_Baccarat"; }
    void update(float /*dt*/) override {}

    // Every slot back to the shoe, the round's flags and the winner's marks cleared, the
    // betting controls disabled.
    void Reset_Board();
    // Bound to "complete_bet" and "reset_bet": nobody bets here.
    void On_TouchEvent_Betting() {}
    void On_ShowRecord();
    void On_HideRecord();

    // ---- what the table shows, for tests and the screen dump ---------------------------
    int gameNumber() const { return m_GameNumber; }
    // The cards put down of a hand (0 the player's, 1 the banker's).
    const std::vector<int32_t>& handCards(int hand) const { return m_Hands[hand == 1 ? 1 : 0]; }
    int winner() const { return m_Winner; }
    const std::deque<int>& record() const { return m_Record; }
    int roundsSeen() const { return m_RoundsSeen; }
    const engine::ui::ImageView& cardSlot(int hand, int index) const;
    engine::Vec2 shoePos() const { return m_ShoePos; }
    engine::Vec2 slotPos(int hand, int index) const;
    engine::Vec2 recordHiddenPos() const { return m_RecordHiddenPos; }
    engine::Vec2 recordShownPos() const { return m_RecordShownPos; }
    const engine::Node& recordPanel() const { return *m_RecordPanel; }
    // The betting controls that would take a bet; every one of them stays disabled.
    std::vector<const engine::ui::Widget*> bettingControls() const;

protected:
    bool bindWidgets() override;
    void onEnterTable() override;
    void onTableMessage(CPacket& packet) override;

private:
    bool placeSeats();
    bool bindCardSlots();
    bool bindRecordMarks();
    void showWinner(int winner, int playerPoints, int bankerPoints);
    void refreshRecord();
    void On_StartRound(CPacket& packet);
    void On_DownCard(CPacket& packet);
    void On_RoundResult(CPacket& packet);

    // Widgets.
    std::shared_ptr<engine::Node> m_Table, m_PlayerCards, m_BankerCards;
    std::shared_ptr<engine::ui::Text> m_PlayerTotal, m_BankerTotal, m_ResultText;
    std::shared_ptr<engine::Node> m_BetMenu, m_BetMarkCommon, m_BetMarkPlayer;
    std::shared_ptr<engine::Node> m_BetButtonCommon, m_BetButtonPlayer;
    std::shared_ptr<engine::ui::Button> m_CompleteBet, m_ResetBet;
    std::shared_ptr<engine::Node> m_WinPlayer, m_WinBanker, m_WinTie;
    std::shared_ptr<engine::Node> m_Players;
    std::shared_ptr<engine::Node> m_RecordPanel, m_RecordMarksNode;
    std::shared_ptr<engine::ui::Button> m_Exit;
    std::array<std::array<std::shared_ptr<engine::ui::ImageView>, kHandSlots>, 2> m_CardSlots;
    std::array<std::array<engine::Vec2, kHandSlots>, 2> m_SlotPlaces{};
    std::array<std::shared_ptr<engine::ui::ImageView>, kRecordMarks> m_RecordMarks;

    engine::Vec2 m_ShoePos{1042, 693};
    engine::Vec2 m_RecordHiddenPos;
    engine::Vec2 m_RecordShownPos{640, 613.5f};

    // The round.
    int m_GameNumber = 0;
    std::array<std::vector<int32_t>, 2> m_Hands;
    int m_Winner = kNoWinner;
    int m_RoundsSeen = 0;
    std::deque<int> m_Record;

public:
    // Declared after the members it names.
    static constexpr auto kLayout = layout(
        "Room/Layer_Room_Baccarat.csb", required(&CRoom_Baccarat::m_Table, "table"),
        required<engine::Node>("table/bg_timer"), required<engine::Node>("table/bg_timer/bar_time"),
        required(&CRoom_Baccarat::m_PlayerCards, "table/player_cards"),
        required(&CRoom_Baccarat::m_BankerCards, "table/banker_cards"),
        required(&CRoom_Baccarat::m_PlayerTotal, "table/player_total"),
        required(&CRoom_Baccarat::m_BankerTotal, "table/banker_total"),
        required(&CRoom_Baccarat::m_ResultText, "table/result"),
        required(&CRoom_Baccarat::m_BetMenu, "bet_menu"),
        required(&CRoom_Baccarat::m_BetMarkCommon, "bet_menu/bet_mark_common"),
        required(&CRoom_Baccarat::m_BetMarkPlayer, "bet_menu/bet_mark_player"),
        required(&CRoom_Baccarat::m_BetButtonCommon, "bet_menu/bet_button_common"),
        required(&CRoom_Baccarat::m_BetButtonPlayer, "bet_menu/bet_button_player"),
        required<engine::Node>("bet_menu/check_chip"),
        button(&CRoom_Baccarat::m_CompleteBet, "bet_menu/complete_bet",
               &CRoom_Baccarat::On_TouchEvent_Betting),
        button(&CRoom_Baccarat::m_ResetBet, "bet_menu/reset_bet",
               &CRoom_Baccarat::On_TouchEvent_Betting),
        required(&CRoom_Baccarat::m_WinPlayer, "bet_menu/bet_mark_common/player/win"),
        required(&CRoom_Baccarat::m_WinBanker, "bet_menu/bet_mark_common/banker/win"),
        required(&CRoom_Baccarat::m_WinTie, "bet_menu/bet_mark_common/tie/win"),
        required(&CRoom_Baccarat::m_Players, "players"),
        required<engine::ui::Widget>("players/player"),
        required<engine::Node>("players/player/sign_my"),
        required<engine::Node>("players/player/bg_my"),
        required(&CRoom_Baccarat::m_RecordPanel, "bg_record"),
        required(&CRoom_Baccarat::m_RecordMarksNode, "bg_record/marks"),
        button("bg_record/hide_record", &CRoom_Baccarat::On_HideRecord),
        button("show_record", &CRoom_Baccarat::On_ShowRecord),
        required(&CRoom_Baccarat::m_Exit, "exit"));
};
