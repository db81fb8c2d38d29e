#pragma once
// CLobby_Holdem: scene 4, the lobby of whichever game and channel the player chose (it serves
// all four game kinds). In the cash channels its room page view shows a make-room page and then
// one page per table, in the order the tables arrived, filtered by the stake page chosen in the
// bottom bar; the player turns pages (arrows of the page view's drag), quick-joins, makes a
// table or joins one. The tournament channels use the same page view for one page per
// sit-and-go level (channel 2) or per scheduled tournament (channel 3), with no make-room page.
//
// The room list owns its entries; pages and buttons carry only the room id of their table, so
// nothing on screen can outlive the entry it shows.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text.h"
#include "net/messages/lobby_messages.h"
#include "scenes/lobby/list_box_item_room.h"
#include "scenes/lobby/multi_table_tournament.h"
#include "ui/layout_binding.h"
#include "ui/ui_base.h"

class CPacket;

class CLobby_Holdem : public CUI_Base {
public:
    // More tables than this in one lobby are not kept (a frame carries some 450 at most).
    static constexpr size_t kMaxRooms = 2000;
    // Where a table page sits in the room page view.
    static constexpr engine::Vec2 kRoomPagePosition{355, 215};

    CLobby_Holdem();
    ~CLobby_Holdem() override;

    const char* typeName() const override { return "CLobby_Holdem"; }
    // False without the layout file or one of its widgets.
    bool init() override;
    void update(float dt) override;
    void DispatchPacket(CPacket& packet) override;
    void closed_UI() override;
    void Set_MailCount() override;

    // ---- the room list ---------------------------------------------------------------------
    void AddRoom(ListBoxItem_Room& room);
    void DeleteRoom(uint32_t roomId);
    ListBoxItem_Room* GetRoom(uint32_t roomId);
    // The table page (pages 1 and up) showing that room, or null.
    std::shared_ptr<engine::ui::Widget> GetPanelByRoomID(uint32_t roomId) const;
    void Refresh_PageView(uint32_t roomId);
    void UpdateEnterState();
    void Send_QuickJoinRoom(int stakePage);
    // Shows a user's photo in `target` (null: that user's seat in the selected table) and
    // records it in `photoShown` when given.
    void setUserProfileImage(uint32_t userId, engine::ui::ImageView* target, uint32_t* photoShown);

    const std::vector<std::unique_ptr<ListBoxItem_Room>>& rooms() const { return m_Rooms; }
    uint32_t selectedRoomId() const { return m_SelectedRoomId; }
    int32_t currentRoomPage() const { return m_CurRoomPage; }
    // The stake page in force for the whole process (0: every stake).
    static int32_t rememberedStakePage();

    // ---- the tournament channels (lobby_tournament.cpp) -----------------------------------
    void addTournamentInfo(const _MULTI_TABLE_TOURNAMENT& record);
    void updateTournamentInfo(const _MULTI_TABLE_TOURNAMENT& record);
    _MULTI_TABLE_TOURNAMENT* getTournamentInfo(int32_t tournamentId);
    std::shared_ptr<engine::ui::Widget> GetTournamentPage(int32_t tournamentId) const;
    void bookTournament();
    void addSnGInfo(ListBoxItem_Room& room);
    void updatedSnGInfo(int32_t stakeIndex);
    ListBoxItem_Room* GetSnGRoom(int32_t stakeIndex);
    std::shared_ptr<engine::ui::Widget> GetSnGPanelByBetIndex(int32_t stakeIndex) const;
    void On_TouchEvent_Tournament(int32_t tournamentId);
    void On_TouchEvent_JoinSnG(int32_t stakeIndex);

    const std::vector<_MULTI_TABLE_TOURNAMENT>& tournaments() const { return m_Tournaments; }
    bool tournamentRegistered() const { return m_TournamentRegistered; }
    int32_t registeredTournamentId() const { return m_RegisteredTournamentId; }

    // ---- touch handlers --------------------------------------------------------------------
    void On_TouchEvent_MakeRoom();
    void On_TouchEvent_Play(uint32_t roomId);
    void On_TouchEvent_QuickJoin();
    void On_TouchEvent_LeftScroll();
    void On_TouchEvent_RightScroll();
    void On_TouchEvent_Back();
    void On_TouchEvent_Exit();
    void On_TouchEvent_Chat();
    void On_TouchEvent_GameInfo();
    void On_TouchEvent_Shop();
    void On_TouchEvent_Safe();
    void On_TouchEvent_MailBox();
    void On_TouchEvent_SendMail();
    void On_TouchEvent_Option();
    void On_TouchEvent_Tip();
    // The arrows beside the room pages turn them as a drag does.
    void On_TouchEvent_PreviousRoom();
    void On_TouchEvent_NextRoom();
    void On_PageTurned_Room();
    void On_PageTurned_Stake();

private:
    std::shared_ptr<engine::Node> m_Root;
    std::shared_ptr<engine::Node> m_PopupBG;
    std::shared_ptr<engine::ui::PageView> m_RoomPages;
    std::shared_ptr<engine::ui::PageView> m_StakePages;
    std::shared_ptr<engine::Node> m_TopCover;
    std::shared_ptr<engine::Node> m_BottomCover;
    std::shared_ptr<engine::Node> m_Jackpot;
    std::optional<int64_t> m_JackpotShown;  // the amount m_Jackpot's digits show now
    std::shared_ptr<engine::Node> m_JackpotTitle;
    std::shared_ptr<engine::ui::ImageView> m_Avatar;
    std::shared_ptr<engine::ui::Text> m_Name;
    std::shared_ptr<engine::Node> m_MarkPremium;
    std::shared_ptr<engine::ui::Text> m_Cash;
    std::shared_ptr<engine::ui::Text> m_Money;
    std::shared_ptr<engine::ui::Text> m_BuyIn;
    std::shared_ptr<engine::ui::Text> m_SafeMoney;
    std::shared_ptr<engine::Node> m_SafeMarkNew;
    std::shared_ptr<engine::Node> m_GiftCount;
    std::shared_ptr<engine::Node> m_MarkNewMail;
    std::shared_ptr<engine::Node> m_MailBox;
    std::shared_ptr<engine::Node> m_SendMail;

    int32_t m_CurRoomPage = 0;
    uint32_t m_SelectedRoomId = 0;
    std::vector<std::unique_ptr<ListBoxItem_Room>> m_Rooms;
    std::vector<_MULTI_TABLE_TOURNAMENT> m_Tournaments;
    bool m_TournamentRegistered = false;
    bool m_TournamentBlocked = false;
    int32_t m_RegisteredTournamentId = 0;
    // Seconds of frames since the lobby was built: the tournaments' running clocks.
    double m_TournamentClock = 0;

public:
    static constexpr auto kLayout = layout(
        "Lobby/Layer_Lobby.csb", required(&CLobby_Holdem::m_RoomPages, "PageView_Room"),
        optionalButton("room_prev", &CLobby_Holdem::On_TouchEvent_PreviousRoom),
        optionalButton("room_next", &CLobby_Holdem::On_TouchEvent_NextRoom),
        required<engine::ui::Widget>("MakeRoom_Holdem/make_room"),
        required<engine::ui::Widget>("MakeRoom_BigTwo/make_room"),
        required<engine::ui::Widget>("MakeRoom_Baccarat/make_room"),
        required<engine::ui::Widget>("MakeRoom_Blakjack/make_room"),
        required<engine::ui::Widget>("room_info_Holdem/bg_small"),
        required<engine::ui::Text>("room_info_Holdem/bg_room/bg_stakes/stakes"),
        required<engine::ui::Text>("room_info_Holdem/bg_room/bg_money/money"),
        required<engine::ui::Button>("room_info_Holdem/bg_room/play"),
        required<engine::ui::Widget>("room_info_BigTwo/bg_small"),
        required<engine::ui::Text>("room_info_BigTwo/bg_room/stakes"),
        required<engine::ui::Text>("room_info_BigTwo/bg_room/money"),
        required<engine::ui::Button>("room_info_BigTwo/bg_room/play"),
        required<engine::ui::Widget>("room_info_Baccarat/bg_small"),
        required<engine::ui::Text>("room_info_Baccarat/bg_room/stakes"),
        required<engine::ui::Text>("room_info_Baccarat/bg_room/money"),
        required<engine::ui::Button>("room_info_Baccarat/bg_room/play"),
        required<engine::ui::Widget>("room_info_Blackjack/bg_small"),
        required<engine::ui::Text>("room_info_Blackjack/bg_room/stakes"),
        required<engine::ui::Text>("room_info_Blackjack/bg_room/money"),
        required<engine::ui::Button>("room_info_Blackjack/bg_room/play"),
        required(&CLobby_Holdem::m_TopCover, "top_cover"),
        button("top_cover/back", &CLobby_Holdem::On_TouchEvent_Back),
        button("top_cover/exit", &CLobby_Holdem::On_TouchEvent_Exit),
        button("top_cover/chat_box", &CLobby_Holdem::On_TouchEvent_Chat),
        button("top_cover/game_info", &CLobby_Holdem::On_TouchEvent_GameInfo),
        button("top_cover/gameOption", &CLobby_Holdem::On_TouchEvent_Option),
        button("top_cover/tip_13poker", &CLobby_Holdem::On_TouchEvent_Tip),
        required<engine::Node>("top_cover/channel_0"),
        required<engine::Node>("top_cover/channel_1"),
        required<engine::Node>("top_cover/title_holdem"),
        required<engine::Node>("top_cover/title_bigtwo"),
        required<engine::Node>("top_cover/title_baccarat"),
        required<engine::Node>("top_cover/title_blackjack"),
        required(&CLobby_Holdem::m_BottomCover, "bottom_cover"),
        required(&CLobby_Holdem::m_Avatar, "bottom_cover/avatar"),
        required(&CLobby_Holdem::m_Name, "bottom_cover/name"),
        required(&CLobby_Holdem::m_MarkPremium, "bottom_cover/mark_premium"),
        optional(&CLobby_Holdem::m_Cash, "bottom_cover/cash"),
        required(&CLobby_Holdem::m_Money, "bottom_cover/money"),
        required(&CLobby_Holdem::m_BuyIn, "bottom_cover/buy_in"),
        button("bottom_cover/safe", &CLobby_Holdem::On_TouchEvent_Safe),
        required(&CLobby_Holdem::m_SafeMarkNew, "bottom_cover/safe/mark_new"),
        button("bottom_cover/shop", &CLobby_Holdem::On_TouchEvent_Shop),
        button("bottom_cover/mailBox", &CLobby_Holdem::On_TouchEvent_MailBox),
        required(&CLobby_Holdem::m_MailBox, "bottom_cover/mailBox"),
        required(&CLobby_Holdem::m_GiftCount, "bottom_cover/mailBox/gift_count"),
        required(&CLobby_Holdem::m_MarkNewMail, "bottom_cover/mailBox/mark_new_mail"),
        button("bottom_cover/sendMail", &CLobby_Holdem::On_TouchEvent_SendMail),
        required(&CLobby_Holdem::m_SendMail, "bottom_cover/sendMail"),
        required<engine::Node>("bottom_cover/icon_chip"),
        required<engine::Node>("bottom_cover/icon_silver"),
        optional(&CLobby_Holdem::m_SafeMoney, "bottom_cover/bg_safemoney/safemoney"),
        button("bottom_cover/left_sroll", &CLobby_Holdem::On_TouchEvent_LeftScroll),
        button("bottom_cover/right_scroll", &CLobby_Holdem::On_TouchEvent_RightScroll),
        required(&CLobby_Holdem::m_StakePages, "bottom_cover/Panel_BetKind/PageView_SeedMoney"),
        required<engine::Node>("bg_holdem"), required<engine::Node>("bg_bigtwo"),
        required<engine::Node>("bg_baccarat"), required<engine::Node>("bg_blackjack"),
        required(&CLobby_Holdem::m_Jackpot, "jackpot"),
        optional(&CLobby_Holdem::m_JackpotTitle, "jackpot_title"),
        required(&CLobby_Holdem::m_PopupBG, "popupBG"));

private:
    // ---- building (lobby_holdem.cpp) ---------------------------------------------------------
    void buildRoomPages();
    void showOwnRecord();
    void showGameAndChannel();
    void applyPremium();
    void wireQuickJoinButtons();
    void dropCoversIn();
    void bounceBottomBar();
    void showBackdropAndBounce(int popupId);
    void applyStakeFilter();
    void showBalance();
    void showSafeBalance();
    int64_t balance() const;
    bool isCashChannel() const;
    // The room page view's page `index` as a table page's room id; 0 for page 0 or none.
    uint32_t roomIdOfPage(long index) const;
    void showDetailed(engine::Node& page, bool detailed);
    // The seat panel or compact mark that draws seat `seat` of `room` (2-seat Big Two tables
    // draw their second seat at tag 2).
    int drawTagOfSeat(const ListBoxItem_Room& room, int seat) const;
    void drawSeats(engine::Node& page, const ListBoxItem_Room& room);
    void wirePlayButton(engine::Node& page, const ListBoxItem_Room& room);
    void refreshSelectedAvatars(engine::Node& page, ListBoxItem_Room& room);

    // ---- tournaments (lobby_tournament.cpp) --------------------------------------------------
    bool isSitAndGoChannel() const;
    bool isTournamentChannel() const;
    void enterTournamentChannel();
    void showTournamentButtons(engine::Node& page, const _MULTI_TABLE_TOURNAMENT& record);
    void showTournamentTexts(engine::Node& page, const _MULTI_TABLE_TOURNAMENT& record);
    void updateTournamentClocks();
    void drawSnGPage(engine::Node& page, ListBoxItem_Room& room);
    void On_TournamentList(CPacket& packet);
    void On_TournamentUpdate(CPacket& packet);
    void On_TournamentRegister(CPacket& packet);
    void On_TournamentState(CPacket& packet);

    // ---- messages (lobby_messages.cpp) --------------------------------------------------------
    void On_UserInfo(CPacket& packet);
    void On_AddRoom(CPacket& packet);
    void On_DelRoom(CPacket& packet);
    void On_QuickJoinNoRoom(CPacket& packet);
    void On_RoomDetail(CPacket& packet);
    void On_FreeRefill(CPacket& packet);
    void On_UserMoney(CPacket& packet);
    void On_SafeInOut(CPacket& packet);
    void On_Silver(CPacket& packet);
    void On_Premium(CPacket& packet);
    void On_ProfilePhoto(CPacket& packet);
    void On_Cash(CPacket& packet);
    void On_ReadAndIgnore(CPacket& packet);
    // A room record checked against the game's tables: a new entry, or null (logged) when the
    // record names more seats than the game has, an unknown stake or a room already listed.
    std::unique_ptr<ListBoxItem_Room> entryFromRecord(const LobbyRoomRecord& record);
};
