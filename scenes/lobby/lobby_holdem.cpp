/*
 * Runs the lobby screen: it pages through tables and stakes, draws seats and photos, and turns
 * button presses into packets or popups. init binds the layout and wires the listeners; from then
 * on a table in m_Rooms and its page are matched by the room id stored in the page, not by
 * position, because filtering and removal shift the indexes. g_RememberedStakePage decides which
 * tables get a page, while m_SelectedRoomId and m_CurRoomPage follow the page in view. On the cash
 * channels page 0 is kept for making a table, so table pages count from 1.
 */
#include "scenes/lobby/lobby_holdem.h"

#include <algorithm>
#include <string>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "host/host_calls.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "net/messages/game_kinds.h"
#include "rules/money_text.h"
#include "rules/stake_tables.h"
#include "scenes/lobby/enter_secret_room.h"
#include "ui/chat_lines.h"
#include "ui/jackpot_counter.h"
#include "ui/popup_ids.h"

namespace {

// The stake page in force, kept across lobbies of one process; each new lobby starts at 0.
int32_t g_RememberedStakePage = 0;

// Where the two covers start before they bounce to their places.
constexpr engine::Vec2 kTopCoverDropFrom{640, 777};
constexpr engine::Vec2 kBottomCoverDropFrom{0, -172};
constexpr float kCoverDropSeconds = 1.0f;
constexpr engine::Color3B kMaintenanceLineColour{255, 255, 0};
constexpr const char* kMaintenanceLine = "Өдөр бүр өглөө 9 – 10 цагийн хооронд \nсервер засвартай.";
constexpr const char* kNotEnoughMoneyToast = "게임머니가 부족합니다.";
constexpr const char* kLockedPlayNormal = "Lobby/Holdem/pw_play_btn_00.png";
constexpr const char* kLockedPlayPressed = "Lobby/Holdem/pw_play_btn_01.png";

// Tags of the detailed view's children that a 2-seat Big Two table hides: the side seats
// and their chairs.
constexpr int kBigTwoSideTags[] = {1, 3, 11, 13};
// The same two side seats in the compact view, where just their marks are hidden.
constexpr int kBigTwoSideMarks[] = {1, 3};

// The result names a layout node that AddRoom clones for each table. Unknown kinds get the hold'em
// node, and isHoldemTemplate must keep the same fallback, because it picks the text paths inside
// the clone.
const char* roomTemplateOf(int32_t gameKind) {
    switch (gameKind) {
        case kGameBigTwo:
            return "room_info_BigTwo";
        case kGameBaccarat:
            return "room_info_Baccarat";
        case kGameBlackjack:
            return "room_info_Blackjack";
        default:
            return "room_info_Holdem";
    }
}

// These strings must equal the node names in the layout letter for letter. If the lookup finds
// nothing, buildRoomPages adds no make-room page.
const char* makeRoomTemplateOf(int32_t gameKind) {
    switch (gameKind) {
        case kGameBigTwo:
            return "MakeRoom_BigTwo";
        case kGameBaccarat:
            return "MakeRoom_Baccarat";
        case kGameBlackjack:
            return "MakeRoom_Blakjack";
        default:
            return "MakeRoom_Holdem";
    }
}

// The first-visit flag byte of each game kind.
size_t firstVisitFlagOf(int32_t gameKind) {
    // An index into m_Flags. Bytes 4 to 7 are kept apart from 1 and 3, which init reads for other
    // purposes.
    switch (gameKind) {
        case kGameBigTwo:
            return 5;
        case kGameBaccarat:
            return 6;
        case kGameBlackjack:
            return 7;
        default:
            return 4;
    }
}

// A path that finds no node is skipped silently, so callers can name nodes that some templates
// lack.
void setVisibleAt(const engine::Node& under, std::string_view path, bool visible) {
    if (std::shared_ptr<engine::Node> node = under.findByPath(path)) {
        node->setVisible(visible);
    }
}

void setTextAt(const engine::Node& under, std::string_view path, const std::string& text) {
    if (auto label = under.findAs<engine::ui::Text>(path)) {
        label->setString(text);
    }
}

// "E~L", or "E~" without a limit.
std::string buyInText(int64_t enterMoney, int64_t limitMoney) {
    std::string text = toStringWithComma(enterMoney) + "~";
    // A limit of 0 or less means no upper bound, so the text ends at the tilde.
    if (limitMoney > 0) {
        text += toStringWithComma(limitMoney);
    }
    return text;
}

// Hold'em shows "small/big" blinds, the other games the stake alone.
std::string stakeText(int32_t gameKind, int64_t stake) {
    // The stake is the big blind: 200 reads as 100/200. The halving is an integer division, so an
    // odd stake of 25 reads as 12/25. An unknown kind is shown like hold'em.
    if (gameKind == kGameHoldem || !isKnownGameKind(gameKind)) {
        return toStringWithComma(stake / 2) + "/" + toStringWithComma(stake);
    }
    return toStringWithComma(stake);
}

bool isHoldemTemplate(int32_t gameKind) {
    return gameKind != kGameBigTwo && gameKind != kGameBaccarat && gameKind != kGameBlackjack;
}

}  // namespace

CLobby_Holdem::CLobby_Holdem() {
    g_RememberedStakePage = 0;
}

CLobby_Holdem::~CLobby_Holdem() = default;

int32_t CLobby_Holdem::rememberedStakePage() {
    return g_RememberedStakePage;
}

// True for the two channels with a list of tables. The room paging and the stake filter return
// early for the others, whose pages are built by enterTournamentChannel.
bool CLobby_Holdem::isCashChannel() const {
    return g_GameMain != nullptr &&
           (g_GameMain->m_Channel == kChannelSilver || g_GameMain->m_Channel == kChannelMoney);
}

int64_t CLobby_Holdem::balance() const {
    // Channels other than silver are measured in money. Without g_GameMain the balance is 0, which
    // Send_QuickJoinRoom treats as too little.
    if (g_GameMain == nullptr) {
        return 0;
    }
    return g_GameMain->m_Channel == kChannelSilver ? g_GameMain->My_Infomation.silver
                                                   : g_GameMain->My_Infomation.money;
}

// ---- building --------------------------------------------------------------------------------

bool CLobby_Holdem::init() {
    // The rest of init and its helpers use g_GameMain without testing it, so a null one has to
    // stop here.
    if (!CUI_Base::init() || g_GameMain == nullptr) {
        return false;
    }
    // This call binds the member widgets used from here on; without a root, init fails before it
    // touches one of them.
    m_Root = attachBoundLayout(*this, *this, kLayout).root;
    if (!m_Root) {
        return false;
    }
    scheduleUpdate();
    // The listeners capture `this`, so they must not fire once the lobby is gone.
    m_RoomPages->addEventListener([this](engine::Node*, engine::ui::PageView::EventType type) {
        if (type == engine::ui::PageView::EventType::TURNING) {
            On_PageTurned_Room();
        }
    });
    buildRoomPages();
    wireQuickJoinButtons();
    m_StakePages->addEventListener([this](engine::Node*, engine::ui::PageView::EventType type) {
        if (type == engine::ui::PageView::EventType::TURNING) {
            On_PageTurned_Stake();
        }
    });
    showOwnRecord();
    // The turn listener is already attached. If this call raises an event, applyStakeFilter finds
    // the page equal to g_RememberedStakePage and returns.
    m_StakePages->setCurrentPageIndex(static_cast<size_t>(std::max(0, g_RememberedStakePage)));
    m_GiftCount->setVisible(false);
    m_PopupBG->setVisible(false);
    showGameAndChannel();
    applyPremium();

    CGameMain& main = *g_GameMain;
    // For the player's own id setUserProfileImage loads kOwnProfileKey at once and does not
    // consult the photo ring.
    if (main.My_Infomation.avatarKind == 1) {
        setUserProfileImage(main.My_Infomation.userId, m_Avatar.get(), nullptr);
    }
    // A one-shot flag: it is cleared first, so the cover drop, the photo request and the two
    // popups are not repeated by the next lobby unless the flag is set again.
    if (main.m_Flags[3] != 0) {
        main.m_Flags[3] = 0;
        main.SendPacket(ProfilePhotoRequest{main.My_Infomation.userId});
        dropCoversIn();
        main.setVisible_UI(popup::kChatBox, true);
        main.setVisible_UI(popup::kGameTip, true);
    }
    // dynamic_cast gives null for a null pointer as well as for another type, so a chat box that
    // is not there just skips the maintenance line.
    if (auto* chat = dynamic_cast<CChatLines*>(main.GetUI(popup::kChatBox).get())) {
        chat->clearChat();
        chat->addGameMessage(kMaintenanceLine, kMaintenanceLineColour);
    }
    Set_MailCount();
    main.SendPacket(UserInfoQuery{});
    main.SendPacket(SilverQuery{});
    engine::log("CLobby_Holdem::init end");
    main.SetInputEnable(true);
    if (main.m_Flags[1] != 0) {
        m_MailBox->setVisible(false);
        m_SendMail->setVisible(false);
    }
    // Has to come after the flag 3 block and showGameAndChannel, since both may have shown these
    // popups; placed earlier, the hiding would be undone.
    if (main.m_EditionId == 5) {
        main.setVisible_UI(popup::kChatBox, false);
        main.setVisible_UI(popup::kGameTip, false);
    }
    return true;
}

void CLobby_Holdem::buildRoomPages() {
    if (!isCashChannel()) {
        enterTournamentChannel();
        return;
    }
    // Moves the make-room widget of this game out of the layout and into the page view, where it
    // becomes page 0.
    auto page = m_Root->findAs<engine::ui::Widget>(makeRoomTemplateOf(g_GameMain->m_GameKind));
    if (page) {
        // Detached before it gets its new parent; `page` holds a reference that keeps the widget
        // alive in between.
        page->removeFromParentAndCleanup(false);
        page->setVisible(true);
        m_RoomPages->addPage(page);
        if (auto make = page->findAs<engine::ui::Button>("make_room")) {
            make->addTouchEventListener([this](engine::Node*, engine::ui::TouchEventType type) {
                if (type == engine::ui::TouchEventType::ENDED) {
                    On_TouchEvent_MakeRoom();
                }
            });
        }
    }
    // The starting point for On_PageTurned_Room, which ignores an event for the page recorded
    // here.
    m_CurRoomPage = static_cast<int32_t>(m_RoomPages->getCurrentPageIndex());
}

void CLobby_Holdem::wireQuickJoinButtons() {
    // The buttons share one handler, which reads g_RememberedStakePage and not the page the button
    // sits on. Pages without such a button are skipped.
    for (const std::shared_ptr<engine::ui::Widget>& page : m_StakePages->getPages()) {
        if (auto quick = page->findAs<engine::ui::Button>("quick_join")) {
            quick->addTouchEventListener([this](engine::Node*, engine::ui::TouchEventType type) {
                if (type == engine::ui::TouchEventType::ENDED) {
                    On_TouchEvent_QuickJoin();
                }
            });
        }
    }
}

void CLobby_Holdem::showOwnRecord() {
    const _MY_INFOMATION& me = g_GameMain->My_Infomation;
    m_Avatar->setVisible(true);
    // Built-in pictures are set here; an uploaded photo, kind 1, is loaded by init after this
    // method.
    if (me.avatarKind == 0) {
        g_GameMain->SetAvatarImage(m_Avatar.get(), me.avatarIndex);
    }
    showSafeBalance();
    m_Name->setString(StrConv::a2u(me.nickname));
    // m_Cash, like m_SafeMoney and m_JackpotTitle, is tested before use because a layout may come
    // without it.
    if (m_Cash) {
        m_Cash->setString(toStringWithComma(me.cash));
    }
    showBalance();
}

void CLobby_Holdem::showBalance() {
    switch (g_GameMain->m_Channel) {
        case kChannelSilver:
            m_Money->setString(toStringWithComma(g_GameMain->My_Infomation.silver));
            break;
        case kChannelMoney:
        case kChannelSitAndGo:
        case kChannelTournament:
            // Buy-ins and prizes are money.
            m_Money->setString(toStringWithComma(g_GameMain->My_Infomation.money));
            break;
        default:
            // An unknown channel shows a blank, not an amount in the wrong currency.
            m_Money->setString("");
            break;
    }
}

void CLobby_Holdem::showSafeBalance() {
    const int64_t safe = g_GameMain->My_Infomation.safeMoney;
    if (m_SafeMoney) {
        m_SafeMoney->setString(toStringWithComma(safe));
    }
    // The mark follows the amount alone: a positive safe balance shows it, whether the player has
    // looked or not.
    m_SafeMarkNew->setVisible(safe > 0);
}

void CLobby_Holdem::showGameAndChannel() {
    // The channel nodes are hidden here and not shown again, so the method counts on a freshly
    // attached layout. Calling it after a change of channel would not bring back what the first
    // call hid.
    const int32_t channel = g_GameMain->m_Channel;
    if (channel == kChannelSilver) {
        setVisibleAt(*m_TopCover, "channel_1", false);
        setVisibleAt(*m_BottomCover, "icon_chip", false);
    } else if (channel == kChannelMoney) {
        setVisibleAt(*m_TopCover, "channel_0", false);
        setVisibleAt(*m_BottomCover, "icon_silver", false);
    } else {
        // The tournament channels are paid in money and have no stakes to pick or tables to
        // quick-join: their pages carry their own buttons.
        setVisibleAt(*m_TopCover, "channel_0", false);
        setVisibleAt(*m_TopCover, "channel_1", false);
        setVisibleAt(*m_BottomCover, "icon_silver", false);
        setVisibleAt(*m_BottomCover, "Panel_BetKind", false);
        setVisibleAt(*m_BottomCover, "left_sroll", false);
        setVisibleAt(*m_BottomCover, "right_scroll", false);
    }
    static constexpr struct {
        int32_t gameKind;
        const char* background;
        const char* title;
    } kGames[] = {{kGameHoldem, "bg_holdem", "title_holdem"},
                  {kGameBigTwo, "bg_bigtwo", "title_bigtwo"},
                  {kGameBaccarat, "bg_baccarat", "title_baccarat"},
                  {kGameBlackjack, "bg_blackjack", "title_blackjack"}};
    int32_t shown = g_GameMain->m_GameKind;
    // The same hold'em fallback as in the template lookups, so that background, title and table
    // pages agree for an unknown kind.
    if (!isKnownGameKind(shown)) {
        shown = kGameHoldem;
    }
    // Every entry is set to shown or hidden, which leaves a single background and title visible
    // whatever the layout started with.
    for (const auto& game : kGames) {
        setVisibleAt(*m_Root, game.background, game.gameKind == shown);
        setVisibleAt(*m_TopCover, game.title, game.gameKind == shown);
    }
    // The counter is hidden but stays bound, so update can go on writing to it.
    if (shown == kGameBigTwo || shown == kGameBlackjack) {
        m_Jackpot->setVisible(false);
        if (m_JackpotTitle) {
            m_JackpotTitle->setVisible(false);
        }
    }
    // Takes the raw game kind, not `shown`; an unknown kind lands on byte 4 either way. The
    // reference lets the flag be cleared in place, so the tip opens once per game kind.
    uint8_t& firstVisit = g_GameMain->m_Flags[firstVisitFlagOf(g_GameMain->m_GameKind)];
    if (firstVisit != 0) {
        firstVisit = 0;
        g_GameMain->setVisible_UI(popup::kGameTip, true);
    }
}

void CLobby_Holdem::applyPremium() {
    m_MarkPremium->setVisible(g_GameMain->My_Infomation.premiumLevel > 0);
}

void CLobby_Holdem::dropCoversIn() {
    // Both homes are read before the covers are moved; read afterwards, they would be the drop
    // positions and the covers would bounce to where they already are. No bounce may be running at
    // this point, or a halfway position would be taken for home.
    const engine::Vec2 topHome = m_TopCover->getPosition();
    const engine::Vec2 bottomHome = m_BottomCover->getPosition();
    m_TopCover->setPosition(kTopCoverDropFrom);
    m_TopCover->runAction(
        engine::EaseBounceOut::create(engine::MoveTo::create(kCoverDropSeconds, topHome)));
    m_BottomCover->setPosition(kBottomCoverDropFrom);
    m_BottomCover->runAction(
        engine::EaseBounceOut::create(engine::MoveTo::create(kCoverDropSeconds, bottomHome)));
}

void CLobby_Holdem::bounceBottomBar() {
    // Home is where the layout put it; a bounce still running is cut short first.
    static constexpr engine::Vec2 kHome{0, 0};
    // Repeated presses can catch the bar halfway, so home is a constant here and is not read from
    // the bar as in dropCoversIn. Without the stop, the old and the new move would pull at the bar
    // together.
    m_BottomCover->stopAllActions();
    m_BottomCover->setVisible(true);
    m_BottomCover->setPosition(kBottomCoverDropFrom);
    m_BottomCover->runAction(
        engine::EaseBounceOut::create(engine::MoveTo::create(kCoverDropSeconds, kHome)));
}

void CLobby_Holdem::showBackdropAndBounce(int popupId) {
    // A dialog that is not built yet would leave the backdrop up with nothing to close it.
    if (!g_GameMain->GetUI(popupId)) {
        engine::log("CLobby_Holdem: popup %d is not available", popupId);
        return;
    }
    m_PopupBG->setVisible(true);
    bounceBottomBar();
    g_GameMain->setVisible_UI(popupId, true);
}

// Takes down the backdrop raised by showBackdropAndBounce or On_TouchEvent_MailBox. The bar
// bounces on every close, even after the mailbox, which opens without a bounce.
void CLobby_Holdem::closed_UI() {
    m_PopupBG->setVisible(false);
    bounceBottomBar();
}

void CLobby_Holdem::Set_MailCount() {
    // Tolerates a call made before init has attached the layout, when the labels below are not
    // bound yet.
    if (!m_Root || g_GameMain == nullptr) {
        return;
    }
    m_GiftCount->setVisible(false);
    // The mark stands for a list that is not empty; the number of mails is not shown, as the count
    // label stays hidden.
    m_MarkNewMail->setVisible(!g_GameMain->m_MailList.empty());
}

void CLobby_Holdem::update(float dt) {
    if (g_GameMain == nullptr || !m_Jackpot) {
        return;
    }
    // Advanced before the tournament clocks are drawn, so that they include the time of this
    // frame.
    m_TournamentClock += dt;
    if (isTournamentChannel()) {
        updateTournamentClocks();
    }
    // Drawn again only when the amount changes: each redraw hides and shows every digit.
    const int64_t jackpot = jackpotValueOf(g_GameMain->m_GameValues, g_GameMain->m_GameKind);
    if (m_JackpotShown != jackpot) {
        updateJackpot(m_Jackpot.get(), jackpot);
        m_JackpotShown = jackpot;
    }
}

// ---- the room list -----------------------------------------------------------------------------

ListBoxItem_Room* CLobby_Holdem::GetRoom(uint32_t roomId) {
    // The room stays owned by m_Rooms, so the returned pointer must not be kept across DeleteRoom.
    // Null means the id is not in the list.
    auto it = std::find_if(m_Rooms.begin(), m_Rooms.end(),
                           [roomId](const auto& room) { return room->roomId == roomId; });
    return it == m_Rooms.end() ? nullptr : it->get();
}

uint32_t CLobby_Holdem::roomIdOfPage(long index) const {
    // 0 is the answer for "no table": the make-room page, a page that is gone, or a page without a
    // room id.
    if (index <= 0) {
        return 0;
    }
    std::shared_ptr<engine::ui::Widget> page = m_RoomPages->getPage(static_cast<size_t>(index));
    if (!page) {
        return 0;
    }
    // The pointer form of any_cast returns null on another type where the reference form would
    // throw. The type must match exactly, so an id stored as int would not be found.
    const auto* roomId = std::any_cast<uint32_t>(&page->getUserData());
    return roomId ? *roomId : 0;
}

std::shared_ptr<engine::ui::Widget> CLobby_Holdem::GetPanelByRoomID(uint32_t roomId) const {
    if (!isCashChannel()) {
        return nullptr;
    }
    const auto& pages = m_RoomPages->getPages();
    // Starts at 1 to pass over the make-room page. A table held back by the stake filter has no
    // page, so callers must expect null even for an id that GetRoom finds.
    for (size_t i = 1; i < pages.size(); ++i) {
        const auto* id = std::any_cast<uint32_t>(&pages[i]->getUserData());
        if (id != nullptr && *id == roomId && pages[i]->getName() == "room_info") {
            return pages[i];
        }
    }
    return nullptr;
}

int CLobby_Holdem::drawTagOfSeat(const ListBoxItem_Room& room, int seat) const {
    // Two Big Two players are drawn opposite each other: seats 0 and 1 go to tags 0 and 2, while
    // AddRoom hides tags 1 and 3. Code that looks up a seat's node has to go through this mapping.
    if (g_GameMain->m_GameKind == kGameBigTwo && room.maxPlayers == 2 && seat == 1) {
        return 2;
    }
    return seat;
}

void CLobby_Holdem::showDetailed(engine::Node& page, bool detailed) {
    setVisibleAt(page, "bg_room", detailed);
    setVisibleAt(page, "bg_small", !detailed);
}

void CLobby_Holdem::AddRoom(ListBoxItem_Room& room) {
    // Stake page 0 lets every table through, and page n stands for stake index n - 1. On page 3 a
    // table with index 2 gets a page and one with index 3 does not; it stays in m_Rooms for a
    // later filter change.
    if (g_RememberedStakePage != 0 && g_RememberedStakePage != room.stakeIndex + 1) {
        return;
    }
    engine::log("addRoom !");
    // The new page has new image nodes, so a photo noted as shown on an earlier page has to be
    // loaded again.
    room.resetLoadedPhoto();
    auto source = m_Root->findAs<engine::ui::Widget>(roomTemplateOf(g_GameMain->m_GameKind));
    if (!source) {
        return;
    }
    // The template stays in the layout and each table gets a copy, so the changes below do not
    // reach other tables.
    auto page = std::dynamic_pointer_cast<engine::ui::Widget>(source->clone());
    if (!page) {
        return;
    }
    // Stored as uint32_t, the type roomIdOfPage and GetPanelByRoomID ask for. Together with the
    // name set next, it is how the page is found again.
    page->setUserData(room.roomId);
    page->setName("room_info");
    page->setVisible(true);
    page->setPosition(kRoomPagePosition);
    m_RoomPages->addPage(page);

    const int32_t gameKind = g_GameMain->m_GameKind;
    const int32_t edition = g_GameMain->m_EditionId;
    // The texts come from the stake tables by index; the room's own enterMoney and limitMoney feed
    // the enter rule instead.
    const int64_t enter = getRoomEnterMoney(gameKind, room.stakeIndex, edition);
    const int64_t limit = getRoomLimitMoney(gameKind, room.stakeIndex, edition);
    const int64_t stake = getRoomStakeMoney(gameKind, room.stakeIndex, edition);
    const bool holdem = isHoldemTemplate(gameKind);
    setTextAt(*page, holdem ? "bg_room/bg_stakes/stakes" : "bg_room/stakes",
              stakeText(gameKind, stake));
    setTextAt(*page, holdem ? "bg_room/bg_money/money" : "bg_room/money", buyInText(enter, limit));

    // Done once per page: for such a table drawSeats touches just tags 0 and 2, so nothing later
    // would hide the side seats and chairs.
    if (gameKind == kGameBigTwo && room.maxPlayers == 2) {
        if (auto detailed = page->getChildByName("bg_room")) {
            for (int tag : kBigTwoSideTags) {
                if (auto child = detailed->getChildByTag(tag)) {
                    child->setVisible(false);
                }
            }
        }
        if (auto compact = page->getChildByName("bg_small")) {
            for (int tag : kBigTwoSideMarks) {
                if (auto child = compact->getChildByTag(tag)) {
                    child->setVisible(false);
                }
            }
        }
    }
    drawSeats(*page, room);
    // The page just added is the last one: with 4 pages its index is 3. It opens detailed only if
    // it is already the page in view, otherwise compact until the player turns to it.
    const bool current =
        m_RoomPages->getCurrentPageIndex() == static_cast<long>(m_RoomPages->getPageCount() - 1);
    showDetailed(*page, current);
    wirePlayButton(*page, room);
}

void CLobby_Holdem::drawSeats(engine::Node& page, const ListBoxItem_Room& room) {
    std::shared_ptr<engine::Node> detailed = page.getChildByName("bg_room");
    std::shared_ptr<engine::Node> compact = page.getChildByName("bg_small");
    // Bounded by the seat array, so a server count above the game's seats cannot index past its
    // end.
    const int seats = room.usableSeats();
    for (int seat = 0; seat < seats; ++seat) {
        const ListBoxItem_UserInfo& user = room.seats[static_cast<size_t>(seat)];
        const bool taken = user.userId != 0;
        const int tag = drawTagOfSeat(room, seat);
        // Compact mark and detailed panel are looked up separately, so a template that lacks one
        // still gets the other drawn.
        if (compact) {
            if (auto mark = compact->getChildByTag(tag)) {
                mark->setVisible(taken);
            }
        }
        std::shared_ptr<engine::Node> panel = detailed ? detailed->getChildByTag(tag) : nullptr;
        if (!panel) {
            continue;
        }
        panel->setVisible(taken);
        if (taken) {
            // The nickname is held in EUC-KR as received and is converted here for the label.
            setTextAt(*panel, "nick", StrConv::a2u(user.nickname));
            setTextAt(*panel, "money", toStringWithComma(user.money));
        } else {
            setTextAt(*panel, "money", "");
        }
    }
}

void CLobby_Holdem::wirePlayButton(engine::Node& page, const ListBoxItem_Room& room) {
    auto play = page.findAs<engine::ui::Button>("bg_room/play");
    if (!play) {
        return;
    }
    play->setUserData(room.roomId);
    // Shows the stored flag without recomputing it; after a change of balance UpdateEnterState has
    // to run first.
    play->setEnabled(room.enterable);
    play->setBright(room.enterable);
    // The id is copied for the listener because the `room` reference may not live as long as the
    // button. On_TouchEvent_Play looks the table up again, so a press for a table deleted
    // meanwhile does nothing.
    const uint32_t roomId = room.roomId;
    play->addTouchEventListener([this, roomId](engine::Node*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::ENDED) {
            On_TouchEvent_Play(roomId);
        }
    });
    if (!room.password.empty()) {
        // The locked pictures carry their own label.
        play->loadTextureNormal(kLockedPlayNormal);
        play->loadTexturePressed(kLockedPlayPressed);
        play->setTitleText("");
    }
}

void CLobby_Holdem::Refresh_PageView(uint32_t roomId) {
    ListBoxItem_Room* room = GetRoom(roomId);
    std::shared_ptr<engine::ui::Widget> page = GetPanelByRoomID(roomId);
    // Both are needed: a filtered-out table has data but no page, and that is no error.
    if (room == nullptr || !page) {
        return;
    }
    drawSeats(*page, *room);
    wirePlayButton(*page, *room);
    // Avatars are left to the selected page, since refreshing them can send one photo request per
    // seat.
    if (m_RoomPages->getCurrentPageIndex() > 0 && m_SelectedRoomId == roomId) {
        refreshSelectedAvatars(*page, *room);
    }
}

void CLobby_Holdem::refreshSelectedAvatars(engine::Node& page, ListBoxItem_Room& room) {
    std::shared_ptr<engine::Node> detailed = page.getChildByName("bg_room");
    if (!detailed) {
        return;
    }
    const int seats = room.usableSeats();
    for (int seat = 0; seat < seats; ++seat) {
        ListBoxItem_UserInfo& user = room.seats[static_cast<size_t>(seat)];
        std::shared_ptr<engine::Node> panel = detailed->getChildByTag(drawTagOfSeat(room, seat));
        if (!panel) {
            continue;
        }
        if (user.userId == 0) {
            panel->setVisible(false);
            continue;
        }
        auto avatar = panel->findAs<engine::ui::ImageView>("avatar");
        // Kind 0 with a known index is drawn at once and kind 1 loads a photo. Everything else,
        // such as kind -1 or kind 0 with index -1, asks the server for the picture.
        if (user.avatarKind == 0 && user.avatarIndex != -1) {
            g_GameMain->SetAvatarImage(avatar.get(), user.avatarIndex);
        } else if (user.avatarKind == 1) {
            // photoShown spares a reload on each refresh. It holds a user id and not a plain yes,
            // so when another player takes the seat the ids differ and the new photo is loaded.
            if (user.photoShown != user.userId) {
                setUserProfileImage(user.userId, avatar.get(), &user.photoShown);
            }
        } else {
            g_GameMain->SendPacket(ProfilePhotoRequest{user.userId});
        }
    }
}

// With a target, the picture goes there and photoShown is updated; with a null target, the user's
// seat is searched in the selected table. The player's own photo is handled before either.
void CLobby_Holdem::setUserProfileImage(uint32_t userId, engine::ui::ImageView* target,
                                        uint32_t* photoShown) {
    CGameMain& main = *g_GameMain;
    if (userId == main.My_Infomation.userId) {
        engine::ui::ImageView* image = target ? target : m_Avatar.get();
        image->loadTexture(CGameMain::kOwnProfileKey, engine::ui::TextureResType::PLIST);
        return;
    }
    // Not in the ring yet: the photo is asked for and the current picture stays. photoShown is
    // left alone, so the next refresh tries again.
    if (!main.m_ProfileRing.holds(userId)) {
        main.SendPacket(ProfilePhotoRequest{userId});
        return;
    }
    ListBoxItem_Room* room = GetRoom(m_SelectedRoomId);
    if (target == nullptr) {
        // The seat of that user in the selected table, while a table page is current.
        std::shared_ptr<engine::ui::Widget> page = GetPanelByRoomID(m_SelectedRoomId);
        if (room == nullptr || !page || m_RoomPages->getCurrentPageIndex() <= 0) {
            return;
        }
        for (int seat = 0; seat < room->usableSeats(); ++seat) {
            ListBoxItem_UserInfo& user = room->seats[static_cast<size_t>(seat)];
            if (user.userId != userId) {
                continue;
            }
            std::shared_ptr<engine::Node> panel =
                page->findByPath("bg_room")->getChildByTag(drawTagOfSeat(*room, seat));
            if (auto avatar = panel ? panel->findAs<engine::ui::ImageView>("avatar") : nullptr) {
                // Photos are found under the user id in decimal: user 1234 has the key "1234".
                avatar->loadTexture(std::to_string(userId), engine::ui::TextureResType::PLIST);
                user.photoShown = userId;
            }
            // A user is drawn in one seat, so the search ends at the first match even if the seat
            // has no avatar node.
            return;
        }
        return;
    }
    target->loadTexture(std::to_string(userId), engine::ui::TextureResType::PLIST);
    if (photoShown != nullptr) {
        *photoShown = userId;
    }
}

void CLobby_Holdem::DeleteRoom(uint32_t roomId) {
    // The page goes first and may be missing, for instance when the stake filter held the table
    // back; the data is removed either way.
    if (std::shared_ptr<engine::ui::Widget> page = GetPanelByRoomID(roomId)) {
        m_RoomPages->removePage(page);
    }
    auto it = std::find_if(m_Rooms.begin(), m_Rooms.end(),
                           [roomId](const auto& room) { return room->roomId == roomId; });
    if (it == m_Rooms.end()) {
        return;
    }
    // Copied out before the erase, since the room can no longer be read when updatedSnGInfo needs
    // its level.
    const int32_t stakeIndex = (*it)->stakeIndex;
    m_Rooms.erase(it);
    if (isSitAndGoChannel()) {
        // The level's page stays for its next table; until then it offers nothing to join.
        updatedSnGInfo(stakeIndex);
        return;
    }
    if (m_SelectedRoomId == roomId) {
        m_SelectedRoomId = 0;
    }
    // The page that slid into view is current now: show it detailed and select it as if the
    // player had turned to it (its seats are asked for the first time it is current).
    m_CurRoomPage = -1;
    // With m_CurRoomPage at -1 the early return for an unchanged page is not taken, and no former
    // page is switched to compact: after the removal the old index may belong to another table.
    On_PageTurned_Room();
}

void CLobby_Holdem::UpdateEnterState() {
    const int64_t money = balance();
    for (const auto& room : m_Rooms) {
        room->UpdateEnterState(money);
        if (isSitAndGoChannel()) {
            updatedSnGInfo(room->stakeIndex);
        }
    }
    // Just the page in view is redrawn. The other tables have their new flag already, and a page
    // whose details were requested before redraws its button when it is turned to.
    if (isCashChannel() && m_RoomPages->getCurrentPageIndex() > 0) {
        const uint32_t roomId = roomIdOfPage(m_RoomPages->getCurrentPageIndex());
        if (roomId != 0) {
            Refresh_PageView(roomId);
        }
    }
}

// ---- paging -------------------------------------------------------------------------------------

void CLobby_Holdem::On_PageTurned_Room() {
    if (!isCashChannel()) {
        return;
    }
    const long current = m_RoomPages->getCurrentPageIndex();
    // Repeated events for one page end here, so they cause no second redraw or request.
    if (current == m_CurRoomPage) {
        return;
    }
    // The make-room page has no table, so nothing stays selected and photos that arrive find no
    // seat to go to.
    if (current <= 0) {
        m_SelectedRoomId = 0;
    } else if (std::shared_ptr<engine::ui::Widget> page =
                   m_RoomPages->getPage(static_cast<size_t>(current))) {
        showDetailed(*page, true);
        m_SelectedRoomId = roomIdOfPage(current);
        if (ListBoxItem_Room* room = GetRoom(m_SelectedRoomId)) {
            // Details are requested on the first visit and the flag is set before sending, so
            // turning away and back sends no second request. Later visits redraw from the stored
            // seats.
            if (room->detailsRequested) {
                Refresh_PageView(room->roomId);
            } else {
                room->detailsRequested = true;
                g_GameMain->SendPacket(RoomDetailRequest{room->roomId});
            }
        }
    }
    // Index 0 has no detailed view and -1 means no former page, so only a former table page is
    // made compact.
    if (m_CurRoomPage > 0) {
        if (auto previous = m_RoomPages->getPage(static_cast<size_t>(m_CurRoomPage))) {
            if (previous.get() != m_RoomPages->getPage(static_cast<size_t>(current)).get()) {
                showDetailed(*previous, false);
            }
        }
    }
    m_CurRoomPage = static_cast<int32_t>(current);
}

void CLobby_Holdem::On_TouchEvent_PreviousRoom() {
    const long page = m_RoomPages->getCurrentPageIndex();
    // On page 0 the subtraction would give -1, which becomes a huge number as size_t.
    if (page > 0) {
        m_RoomPages->scrollToPage(static_cast<size_t>(page - 1));
    }
}

void CLobby_Holdem::On_TouchEvent_NextRoom() {
    const long page = m_RoomPages->getCurrentPageIndex();
    // Without the first test an index of -1 would pass the second one as 0 and scroll to page 0.
    if (page >= 0 && static_cast<size_t>(page + 1) < m_RoomPages->getPageCount()) {
        m_RoomPages->scrollToPage(static_cast<size_t>(page + 1));
    }
}

void CLobby_Holdem::On_PageTurned_Stake() {
    applyStakeFilter();
}

void CLobby_Holdem::On_TouchEvent_LeftScroll() {
    const long page = m_StakePages->getCurrentPageIndex();
    if (page > 0) {
        m_StakePages->scrollToPage(static_cast<size_t>(page - 1));
    }
    // The turn listener runs the same filter. Whichever call comes second finds the page unchanged
    // and returns, so the list is not rebuilt twice.
    applyStakeFilter();
}

void CLobby_Holdem::On_TouchEvent_RightScroll() {
    const long page = m_StakePages->getCurrentPageIndex();
    if (page >= 0 && static_cast<size_t>(page + 1) < m_StakePages->getPageCount()) {
        m_StakePages->scrollToPage(static_cast<size_t>(page + 1));
    }
    applyStakeFilter();
}

void CLobby_Holdem::applyStakeFilter() {
    const auto page = static_cast<int32_t>(m_StakePages->getCurrentPageIndex());
    if (!isCashChannel() || page == g_RememberedStakePage || page < 0) {
        return;
    }
    // The selected table's page is about to be removed, and the table may not come back under the
    // new filter.
    m_SelectedRoomId = 0;
    // Must be set before the rebuild, because AddRoom reads it to decide which tables get a page.
    g_RememberedStakePage = page;
    // Removes from the end until only the make-room page is left, so no index shifts during the
    // loop.
    while (m_RoomPages->getPageCount() > 1) {
        m_RoomPages->removePageAtIndex(m_RoomPages->getPageCount() - 1);
    }
    m_RoomPages->setCurrentPageIndex(0);
    m_CurRoomPage = 0;
    // Page 0 is current by now, so the rebuilt table pages start compact.
    for (const auto& room : m_Rooms) {
        AddRoom(*room);
    }
    // Page 0 covers all stakes and has no single buy-in range; page 3 shows the range of stake
    // index 2.
    if (page == 0) {
        m_BuyIn->setString("");
    } else {
        const int32_t kind = g_GameMain->m_GameKind;
        const int32_t edition = g_GameMain->m_EditionId;
        m_BuyIn->setString(buyInText(getRoomEnterMoney(kind, page - 1, edition),
                                     getRoomLimitMoney(kind, page - 1, edition)));
    }
}

// ---- buttons -----------------------------------------------------------------------------------

void CLobby_Holdem::Send_QuickJoinRoom(int stakePage) {
    const int64_t money = balance();
    if (money <= 0) {
        makeToastByJNI(kNotEnoughMoneyToast);
        return;
    }
    // Page 0 means no stake was picked, so the server is asked for any table and no enter money is
    // compared.
    if (stakePage <= 0) {
        g_GameMain->SendPacket(QuickJoinAnyRequest{});
    } else {
        const int stakeIndex = stakePage - 1;
        const int64_t enter =
            getRoomEnterMoney(g_GameMain->m_GameKind, stakeIndex, g_GameMain->m_EditionId);
        // Compares the lower bound alone; the upper limit of the stake is not looked at here.
        if (money < enter) {
            makeToastByJNI(kNotEnoughMoneyToast);
            return;
        }
        g_GameMain->SendPacket(QuickJoinRequest{stakeIndex});
    }
    // Reached only after a request went out; the returns above leave input enabled so the player
    // can choose again.
    g_GameMain->SetInputEnable(false);
}

void CLobby_Holdem::On_TouchEvent_QuickJoin() {
    Send_QuickJoinRoom(g_RememberedStakePage);
}

void CLobby_Holdem::On_TouchEvent_MakeRoom() {
    // On the silver channel the table is requested at once with fixed arguments; the others open
    // the make-room dialog.
    if (g_GameMain->m_Channel == kChannelSilver) {
        g_GameMain->SendMakeRoom(0, "", "", 9);
        return;
    }
    g_GameMain->setVisible_UI(popup::kMakeRoom, true);
}

void CLobby_Holdem::On_TouchEvent_Play(uint32_t roomId) {
    ListBoxItem_Room* room = GetRoom(roomId);
    if (room == nullptr) {
        return;
    }
    if (!room->password.empty()) {
        // The server checks what the player types; the lobby only knows the table is locked.
        if (auto* dialog =
                dynamic_cast<CEnterSecretRoom*>(g_GameMain->GetUI(popup::kEnterSecretRoom).get())) {
            // Set before the dialog is shown, since its enter button sends nothing while the room
            // id is 0.
            dialog->setRoom(room->roomId);
        }
        g_GameMain->setVisible_UI(popup::kEnterSecretRoom, true);
        return;
    }
    g_GameMain->SendPacket(JoinRoomRequest{.roomId = room->roomId});
    g_GameMain->SetInputEnable(false);
}

void CLobby_Holdem::On_TouchEvent_Back() {
    // Stops the per-frame update first, so the jackpot and the clocks are not drawn while the
    // scene change is pending.
    unscheduleUpdate();
    g_GameMain->setNextScene(kSceneChannel);
}

void CLobby_Holdem::On_TouchEvent_Exit() {
    g_GameMain->setVisible_UI(popup::kExitGame, true);
}

void CLobby_Holdem::On_TouchEvent_Chat() {
    g_GameMain->setVisible_UI(popup::kChatBox, true);
    // Showing the chat box does not open its panel, so that is asked for separately once the popup
    // is visible.
    if (auto* chat = dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get())) {
        chat->openPanel();
    }
}

void CLobby_Holdem::On_TouchEvent_GameInfo() {
    g_GameMain->setVisible_UI(popup::kGameInfo, true);
}

void CLobby_Holdem::On_TouchEvent_Shop() {
    showBackdropAndBounce(popup::kShop);
}

void CLobby_Holdem::On_TouchEvent_Safe() {
    showBackdropAndBounce(popup::kSafe);
}

void CLobby_Holdem::On_TouchEvent_MailBox() {
    // The same guard as in showBackdropAndBounce, repeated because the mailbox opens without
    // bouncing the bottom bar.
    if (!g_GameMain->GetUI(popup::kMailBox)) {
        engine::log("CLobby_Holdem: popup %d is not available", popup::kMailBox);
        return;
    }
    m_PopupBG->setVisible(true);
    g_GameMain->setVisible_UI(popup::kMailBox, true);
}

void CLobby_Holdem::On_TouchEvent_SendMail() {
    showBackdropAndBounce(popup::kSendPresent);
}

void CLobby_Holdem::On_TouchEvent_Option() {
    showBackdropAndBounce(popup::kOption);
}

void CLobby_Holdem::On_TouchEvent_Tip() {
    showBackdropAndBounce(popup::kGameTip);
}
