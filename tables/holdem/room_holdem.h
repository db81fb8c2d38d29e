/*
 * Keeps the state of one Hold'em table as the server last reported it and shows it through bound
 * widgets. Packets enter at onTableMessage and have a private handler per kind, while the public
 * methods are the steps of the round, the betting and the result. Per-seat arrays are indexed by
 * the server's seat number, and the place on the felt is a separate mapping. Timed steps such as
 * the deal run over many frames, so a request like turn-ready leaves later than the packet that
 * led to it. Until the two layout tables are bound, the widget pointers are null.
 */
#pragma once
// CRoom_Holdem: the Texas Hold'em table. Nine seats, two pocket cards each, five community
// cards, the pot, the turn clock and the local player's betting controls. The server runs the
// game; the table mirrors what the server reports, animates the deal and answers the local
// player's turn with a bet request. Seats, users, money and the booked exit come from
// CTableScene.
//
// The seat widget "player" of the layout is the local player's seat; eight clones become the
// other seats, placed around the table in seat order starting from the local seat.

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/layout/timeline.h"
#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/progress_timer.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/text.h"
#include "net/messages/holdem_messages.h"
#include "tables/game_result_info.h"
#include "tables/holdem/bet_amounts.h"
#include "tables/table_scene.h"
#include "ui/layout_binding.h"

// The Hold'em widgets of one seat, below the seat's own widget.
struct HoldemSeatWidgets {
    // No entry in kLayout fills this pointer, so it has to be set separately when a seat is bound.
    std::shared_ptr<engine::Node> root;
    std::shared_ptr<engine::Node> m_Betting;
    std::shared_ptr<engine::ui::Text> m_BetMoney;
    std::shared_ptr<engine::Node> m_Chips;
    std::shared_ptr<engine::Node> m_BetSign;
    // A card that is still kNoCard shows as its face-down image while the face-up one stays
    // hidden. The showdown message brings the codes that let the face-up images appear.
    std::shared_ptr<engine::ui::ImageView> m_FaceDown0, m_FaceDown1, m_FaceUp0, m_FaceUp1;
    std::shared_ptr<engine::Node> m_NodeWin;
    std::shared_ptr<engine::Node> m_BgJokbo;
    std::shared_ptr<engine::ui::Text> m_Jokbo;
    std::shared_ptr<engine::Node> m_BgIncome;
    std::shared_ptr<engine::ui::Text> m_Income;
    std::shared_ptr<engine::Node> m_JackpotPrize;
    std::shared_ptr<engine::Node> m_MarkPremium;
    // Lies over a folded seat and is hidden for seats that take part in the round.
    std::shared_ptr<engine::Node> m_Cover;

    // Entries without a member pointer demand a widget of that type but keep no pointer to it. The
    // eight signs under bet_sign are like that: they are reached by child name, such as "all_in",
    // so their names in the layout matter as much as the paths here.
    static constexpr auto kLayout = layout(
        "(Hold'em seat)", required(&HoldemSeatWidgets::m_Betting, "betting"),
        required(&HoldemSeatWidgets::m_BetMoney, "betting/bet_money"),
        required(&HoldemSeatWidgets::m_Chips, "chips"),
        required(&HoldemSeatWidgets::m_BetSign, "bet_sign"),
        required<engine::Node>("bet_sign/check"), required<engine::Node>("bet_sign/raise"),
        required<engine::Node>("bet_sign/call"), required<engine::Node>("bet_sign/fold"),
        required<engine::Node>("bet_sign/all_in"), required<engine::Node>("bet_sign/small_blind"),
        required<engine::Node>("bet_sign/big_blind"), required<engine::Node>("bet_sign/post_blind"),
        required(&HoldemSeatWidgets::m_FaceDown0, "face_down_0"),
        required(&HoldemSeatWidgets::m_FaceDown1, "face_down_1"),
        required(&HoldemSeatWidgets::m_FaceUp0, "face_up_0"),
        required(&HoldemSeatWidgets::m_FaceUp1, "face_up_1"),
        required(&HoldemSeatWidgets::m_NodeWin, "node_win"),
        required(&HoldemSeatWidgets::m_BgJokbo, "bg_jokbo"),
        required(&HoldemSeatWidgets::m_Jokbo, "bg_jokbo/jokbo"),
        required(&HoldemSeatWidgets::m_BgIncome, "bg_income"),
        required(&HoldemSeatWidgets::m_Income, "bg_income/income"),
        required(&HoldemSeatWidgets::m_JackpotPrize, "jackpot_prize"),
        required(&HoldemSeatWidgets::m_MarkPremium, "mark_premium"),
        required(&HoldemSeatWidgets::m_Cover, "cover"));
};

// What depends on the edition, such as whether there is a reel game, is settled on entering the
// table. A changed edition shows after leaving and entering again.
class CRoom_Holdem : public CTableScene {
public:
    CRoom_Holdem();
    const char* typeName() const override { return "CRoom_Holdem"; }
    void update(float dt) override;

    // ---- what the table shows, for tests and the screen dump ---------------------------
    int state() const { return m_State; }
    int gameNumber() const { return m_GameNumber; }
    int turnSeat() const { return m_TurnSeat; }
    int64_t pot() const { return m_Pot; }
    float delay() const { return m_Delay; }
    // Gives the place around the felt, which is (seat - local seat + 9) mod 9. With the local
    // player in seat 5, seat 0 is at (0 - 5 + 9) mod 9 = 4 and seat 5 itself at 0.
    int screenPosition(int seat) const;
    const std::array<int32_t, 2>& pocketCards(int seat) const;
    const std::vector<int32_t>& communityCards() const { return m_Community; }
    const std::vector<_T_GAME_RESULT_INFO>& results() const { return m_Results; }
    const HoldemSeatWidgets* holdemSeat(int seat) const;
    // The range test has to come first: the turn and dealer seats are -1 when there is none, and
    // passing such a value must give false instead of indexing the array.
    bool isFolded(int seat) const { return isSeat(seat) && m_Folded[seat] != 0; }
    bool isWinner(int seat) const { return isSeat(seat) && m_Winner[seat] != 0; }
    const BetRound& betRound() const { return m_BetView; }
    int64_t minimumRaiseOffered() const { return m_MinimumRaise; }
    int64_t raiseAmount() const { return m_RaiseAmount; }
    int strongestAction() const { return m_StrongestAction; }
    int64_t seatBet(int seat) const { return isSeat(seat) ? m_SeatBets[seat] : 0; }
    engine::Vec2 potPlace() const { return m_PotPlace; }

    // ---- round flow ---------------------------------------------------------------------
    void Set_State(int state);
    void On_WaitRound();
    void On_StartRound();
    void On_EndRound();
    void Reset_Board();
    void On_TurnStart();
    void SetTurnSlot(int seat);
    // The clock fills towards 100, so startPercent is the share already used up. A player who sits
    // down with 4 s left sees it start near 4 and reach 100 when those seconds are over.
    void setTimer(int seat, float seconds, float startPercent);
    void SetTotalBet(int64_t amount);
    int GetUserSize() const;
    void Set_MyCheckMade();
    void showCardRankString(int seat);
    void checkMadeOther();

    // ---- betting ------------------------------------------------------------------------
    void SetEnabled_BetButton(bool on);
    void OnButtonClick_Betting(int action, bool flag);
    void Send_BetMoney(int seat, int action);
    // Slider position 0 stands for the minimum raise, and higher positions go up in whole stakes.
    // The stake can be 0, so it must not be used as a divisor unchecked.
    int64_t getRaiseMoneyBySlider() const;
    void On_SliderEvent();
    void SetEnabled_ReserveBetCheckBox(bool on);
    void On_TouchEvent_ReserveBet(engine::ui::CheckBox* touched);
    // True when a reserve box answered the turn (the request is sent).
    bool applyReserveBet();
    void SetBetMoney(int seat, int64_t money, int64_t bet, int action);
    void completeBet();
    // The chips become children of `node`, so its child count tells whether money lies there. An
    // amount of 70 is drawn as seven chips.
    void ConvertBetToChip(int64_t amount, engine::Node& node, bool fromBase, bool reset,
                          bool animate);

    // ---- showdown and results -----------------------------------------------------------
    void On_ApplyJokbo();
    void setShowDown();
    void Call_AniEnd_Showdown();
    void showPlayerCard(int seat, float unused = 0);
    void On_Result(bool showResult);
    void setAni_Win(int seat, int index);
    void moveChipToWinner();
    void SetResultMessage(bool flag);

    // ---- jackpot, award event and reel game ----------------------------------------------
    void setJackpotPrize(uint32_t userId, int64_t prize);
    void setEventCountDown(int left);
    void setAniEvent(int64_t prize);
    void Call_AniEnd_Event();
    void startReelGameEvent();
    void setReelGameInfo();
    void showReelGameAward();
    // Counts the refresh time down and redraws the jackpot counter when it runs out.
    void updateJackpot(float dt);
    // Says whether this table has the reel game at all, which is false in edition 0. reelGameOn()
    // tells whether one is running, and that ends with the round.
    bool hasReelGame() const { return m_HasReelGame; }
    bool awardEventOn() const { return m_AwardEvent; }
    bool reelGameOn() const { return m_ReelGame; }
    int reelAwardLevel() const { return m_AwardLevel; }
    // The reference follows the member when it changes. Copy the pointer to keep hold of the node
    // after the award has flown off and left the scene.
    const std::shared_ptr<engine::Node>& awardEventNode() const { return m_AwardNode; }
    const std::array<std::shared_ptr<engine::Timeline>, 3>& reelAnimations() const {
        return m_ReelAnimations;
    }
    const std::shared_ptr<engine::Timeline>& showdownAnimation() const {
        return m_ShowdownAnimation;
    }

protected:
    bool bindWidgets() override;
    void onEnterTable() override;
    void onTableMessage(CPacket& packet) override;

private:
    static constexpr int kSeats = kHoldemSeatCount;
    // Eighteen sprites, one for each pocket card of a full table, so a deal to nine players never
    // has to reuse a sprite that is still flying.
    static constexpr int kDeckSprites = 2 * kHoldemSeatCount;

    bool placeSeats(const std::shared_ptr<engine::Node>& local);
    int localSeat() const;
    bool isLocalSeat(int seat) const { return seat == localSeat(); }
    int64_t localMoney() const;
    void storePockets(const std::vector<HoldemPocketCards>& pockets);
    void showCard(engine::ui::ImageView& image, int code) const;
    void hideBetSigns(int seat, float after);
    void refreshBetView();
    void stopTimer();
    void setEnabledBetButtons(bool on);
    void updateShowCardBox();
    // The count-down shows target minus count, and only for the last three rounds. With a target
    // of 10, a count of 6 shows nothing, 7 shows 3 and 9 shows 1; at 10 the event itself starts.
    void applyAwardEvent(int32_t count, int32_t target, int64_t prize);
    bool setupReelGame();
    void On_ReelEventMessage(CPacket& packet);
    void stopReel(int reel);
    // The first winner gets the award itself and each further winner a copy, so three winners add
    // two nodes to the scene until the flight is over.
    void flyExtrasToWinner(int seat, int handled);
    void resetExtras();
    engine::Vec2 eventMoneyPlace() const;
    // The seat animations of the round: all-in (looping until the betting round ends), win.
    void playAllIn(int seat);
    // Ends the looping but lets each animation play out to its last frame. stopSeatAnimations() is
    // the hard stop, needed at the end of the round so that nothing runs on into the next hand.
    void finishAllIns();
    void stopSeatAnimations();
    engine::Vec2 seatPlace(int seat) const;
    engine::Vec2 worldPlaceOf(const engine::Node& node) const;
    std::vector<engine::ui::CheckBox*> reserveBoxes() const;

    // One deck sprite flies to `target` after the delay; `landed` runs when it is there.
    void dealOneCard(int spriteIndex, engine::Node& target, const char* sound,
                     std::function<void()> landed);
    void On_DealCard_Pocket();
    void Set_DealCard_Pocket(float remaining);
    // Lets a player join in the middle of a deal: cards due before `elapsed` are put down at once
    // and the rest fly. Three players take 0.8 s in all, so 0.3 s remaining means 0.5 s elapsed.
    void dealPocketsFrom(float elapsed);
    void On_DealCard_Community(int count);

    void On_StartRoundMessage(CPacket& packet);
    void On_TurnMessage(CPacket& packet);
    // News of a bet takes the betting buttons away even when the packet turns out to be cut short.
    // The rest of the table changes only once the whole message has been read and its seat is in
    // range.
    void On_BetMessage(CPacket& packet);
    void On_BetRoundEnd(CPacket& packet);
    void On_ResultMessage(CPacket& packet);
    void On_DealCardMessage(CPacket& packet);
    void On_DownCardMessage(CPacket& packet);
    void On_ShowdownMessage(CPacket& packet);
    void On_OpenHandsMessage(CPacket& packet);
    // Rebuilds a hand in progress from one message. The remaining time comes from the network, so
    // a value that is negative, infinite or not a number counts as no time left, and a huge one is
    // cut to the longest a phase lasts.
    void On_TableState(CPacket& packet);
    void On_RoomStake(CPacket& packet);
    void On_ShowCardMessage(CPacket& packet);
    void On_JackpotWin(CPacket& packet);

    // Touch handlers of the layout contract.
    void On_Check();
    void On_Raise();
    void On_Fold();
    void On_Call();
    void On_Plus();
    void On_Minus();
    void On_AllIn();
    void On_ChatBox();
    void On_ShowCardBox();
    // The result stays between the minimum raise and the local player's money. From 3,000 with a
    // minimum of 2,000 and a stake of 1,000, two steps down end at 2,000, not 1,000.
    void stepRaise(int64_t delta);

    // Widgets.
    std::shared_ptr<engine::ProgressTimer> m_Timer;
    std::shared_ptr<engine::Node> m_Players;
    std::shared_ptr<engine::ui::ImageView> m_MyCard0, m_MyCard1;
    std::shared_ptr<engine::Node> m_MyJokboPanel;
    std::shared_ptr<engine::ui::Text> m_MyJokbo;
    std::shared_ptr<engine::Node> m_DealerMark, m_CommunityNode, m_MovingCards, m_TotalBetPanel;
    std::shared_ptr<engine::ui::Text> m_TotalBetMoney;
    std::shared_ptr<engine::Node> m_TotalChips, m_AniShowdown, m_EventCountdown, m_ReelGameEvent;
    std::shared_ptr<engine::ui::Button> m_ButtonCheck, m_ButtonRaise, m_ButtonFold, m_ButtonCall;
    std::shared_ptr<engine::ui::Text> m_CallMoney;
    std::shared_ptr<engine::Node> m_SliderPanel;
    std::shared_ptr<engine::ui::Slider> m_Slider;
    std::shared_ptr<engine::ui::Button> m_PlusMoney, m_MinusMoney, m_AllIn;
    std::shared_ptr<engine::Node> m_AmountPanel;
    std::shared_ptr<engine::ui::Text> m_Amount, m_AllInMoney;
    std::shared_ptr<engine::ui::CheckBox> m_ReserveFold, m_ReserveCheckFold, m_ReserveCheck,
        m_ReserveCall, m_ReserveCallAny, m_ReserveAllIn;
    std::shared_ptr<engine::ui::Button> m_Exit;
    std::shared_ptr<engine::ui::CheckBox> m_ShowCard;
    std::array<std::shared_ptr<engine::ui::ImageView>, kHoldemCommunityCards> m_CommunityImages;
    std::array<std::shared_ptr<engine::ui::ImageView>, kDeckSprites> m_Deck;
    std::array<HoldemSeatWidgets, kSeats> m_SeatWidgets;
    std::array<int, kSeats> m_ScreenPosition{};
    engine::Vec2 m_DeckHome;
    engine::Vec2 m_MyJokboHome{727, 134};

    // The table.
    int m_GameNumber = 0;
    // Values seen over a hand: 1 round started, 2 pockets being dealt, 5 turn-ready sent, 6 a
    // turn, 7 a bet shown, 4 board cards being dealt, 9 result, 10 round over. The numbers do not
    // rise in the order of play, so compare for equality.
    int m_State = 0;
    int m_DealerSeat = -1;
    // -1 while it is nobody's turn. Seat 0 is a real seat, so zero cannot mean "none".
    int m_TurnSeat = -1;
    // Seconds until the running step is due. A pocket deal to three players sets 6 * 0.1 - 0.1 +
    // 0.3 = 0.8, and 1.4 more when an award event has to play first.
    float m_Delay = 0;
    float m_ChipAniTime = 0;
    int m_PlayersInRound = 0;
    int m_ResultCount = 0;
    std::array<std::array<int32_t, 2>, kSeats> m_Pockets{};
    std::vector<int32_t> m_Community;
    std::vector<_T_GAME_RESULT_INFO> m_Results;
    int64_t m_Pot = 0;
    std::array<uint8_t, kSeats> m_Folded{};
    std::array<uint8_t, kSeats> m_Winner{};
    std::array<uint8_t, kSeats> m_CardsShown{};
    engine::Vec2 m_PotPlace;
    bool m_Showdown = false;
    bool m_LocalWinner = false;

    // The betting round.
    int64_t m_CallLevel = 0;
    int64_t m_HighestBet = 0;
    std::array<int64_t, kSeats> m_SeatBets{};
    // Can exceed twice the highest bet. At a stake of 100 a bet of 200 gives 400, but a highest
    // bet of 50 with a call level of 50 gives 50 + 100 = 150, because a raise must add a whole
    // stake.
    int64_t m_MinimumRaise = 0;
    int64_t m_RaiseAmount = 0;
    int m_StrongestAction = 0;
    int m_LastAction = -1;
    BetRound m_BetView;

    std::shared_ptr<engine::Timeline> m_ShowdownAnimation;
    std::array<std::shared_ptr<engine::Node>, kSeats> m_AllInNodes;

    // The jackpot, the award event and the reel game.
    std::shared_ptr<engine::Node> m_LayoutRoot;
    std::shared_ptr<engine::Node> m_TotalJackpotMoney;
    float m_JackpotRefresh = 0;
    bool m_AwardEvent = false;
    std::shared_ptr<engine::Node> m_AwardNode;
    bool m_HasReelGame = false;
    bool m_ReelGame = false;
    int32_t m_AwardLevel = 0;
    std::array<int32_t, 3> m_ReelSymbols{};
    // The frame at which each symbol stands still on a reel: symbol 0 at frame 0, 1 at 5 and 2 at
    // 10. A stopped reel must rest on one of these.
    std::array<int32_t, 3> m_SymbolStart{0, 5, 10};
    std::array<std::shared_ptr<engine::Timeline>, 3> m_ReelAnimations;
    std::shared_ptr<engine::Timeline> m_SlotMachineAnimation, m_EventMoneyAnimation;
    std::shared_ptr<engine::Node> m_EventMoney;
    std::shared_ptr<engine::ui::ImageView> m_AwardText, m_AwardCoin;
    engine::Vec2 m_AwardTextHome, m_AwardCoinHome;
    unsigned m_ReelSound = 0;
    // Seeded anew for each table, so what it yields differs from run to run. The symbols the reels
    // stop on come from the server's message and do not depend on it.
    std::minstd_rand m_ReelRandom{std::random_device{}()};

public:
    // Declared after the members it names.
    static constexpr auto kLayout = layout(
        "Room/Layer_Room_Holdem.csb", required(&CRoom_Holdem::m_Timer, "timer"),
        required(&CRoom_Holdem::m_Players, "players"),
        required<engine::ui::Widget>("players/player"),
        required(&CRoom_Holdem::m_MyCard0, "my_card/card_0"),
        required(&CRoom_Holdem::m_MyCard1, "my_card/card_1"),
        required(&CRoom_Holdem::m_MyJokboPanel, "bg_jokbo"),
        required(&CRoom_Holdem::m_MyJokbo, "bg_jokbo/jokbo"),
        required(&CRoom_Holdem::m_DealerMark, "table/dealer_mark"),
        required(&CRoom_Holdem::m_CommunityNode, "table/community_card"),
        required(&CRoom_Holdem::m_MovingCards, "table/moving_card"),
        required(&CRoom_Holdem::m_TotalBetPanel, "table/bg_totalbet"),
        required(&CRoom_Holdem::m_TotalBetMoney, "table/bg_totalbet/total_betmoney"),
        required(&CRoom_Holdem::m_TotalChips, "table/total_chips"),
        required(&CRoom_Holdem::m_AniShowdown, "table/Ani_Showdown"),
        required(&CRoom_Holdem::m_EventCountdown, "table/bg_event_countdown"),
        required(&CRoom_Holdem::m_ReelGameEvent, "table/reelGameEvent"),
        required(&CRoom_Holdem::m_TotalJackpotMoney, "totalJackpotMoney"),
        required<engine::Node>("bet_ui"),
        button(&CRoom_Holdem::m_ButtonCheck, "betting/Button_check", &CRoom_Holdem::On_Check),
        button(&CRoom_Holdem::m_ButtonRaise, "betting/Button_raise", &CRoom_Holdem::On_Raise),
        button(&CRoom_Holdem::m_ButtonFold, "betting/Button_fold", &CRoom_Holdem::On_Fold),
        button(&CRoom_Holdem::m_ButtonCall, "betting/Button_call", &CRoom_Holdem::On_Call),
        required(&CRoom_Holdem::m_CallMoney, "betting/Button_call/money"),
        required(&CRoom_Holdem::m_SliderPanel, "bg_slider"),
        required(&CRoom_Holdem::m_Slider, "bg_slider/Slider_raise"),
        button(&CRoom_Holdem::m_PlusMoney, "bg_slider/plus_money", &CRoom_Holdem::On_Plus),
        button(&CRoom_Holdem::m_MinusMoney, "bg_slider/minus_money", &CRoom_Holdem::On_Minus),
        required(&CRoom_Holdem::m_AmountPanel, "bg_slider/bg_amount"),
        required(&CRoom_Holdem::m_Amount, "bg_slider/bg_amount/amount"),
        button(&CRoom_Holdem::m_AllIn, "bg_slider/all_in", &CRoom_Holdem::On_AllIn),
        required(&CRoom_Holdem::m_AllInMoney, "bg_slider/all_in/allin_money"),
        required(&CRoom_Holdem::m_ReserveFold, "reserve_bet/fold"),
        required(&CRoom_Holdem::m_ReserveCheckFold, "reserve_bet/check_fold"),
        required(&CRoom_Holdem::m_ReserveCheck, "reserve_bet/check"),
        required(&CRoom_Holdem::m_ReserveCall, "reserve_bet/call"),
        required(&CRoom_Holdem::m_ReserveCallAny, "reserve_bet/call_any"),
        required(&CRoom_Holdem::m_ReserveAllIn, "reserve_bet/all_in"),
        required(&CRoom_Holdem::m_Exit, "menu/exit"),
        button("menu/chat_box", &CRoom_Holdem::On_ChatBox),
        required(&CRoom_Holdem::m_ShowCard, "menu/show_card"));
};
