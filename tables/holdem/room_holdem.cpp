/*
 * Runs a Hold'em table from the server's messages: it builds the seats round the local player,
 * then keeps the cards, bets, pot and board that the widgets show. onTableMessage passes a known
 * packet to its handler, which reads it, gives up if it cannot be read, and stores its data before
 * starting the display step. m_State holds the phase and m_Delay its wait; the deal also uses
 * m_Delay to space its cards. When the last card lands, On_TurnStart tells the server that this
 * client is ready. Reset_Board empties data and widgets between rounds and needs the widgets bound
 * first.
 */
#include "tables/holdem/room_holdem.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/game_main.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/render/sprite_frame_cache.h"
#include "net/packet.h"
#include "rules/card.h"
#include "rules/hand_evaluation.h"
#include "rules/money_text.h"
#include "rules/poker_voice.h"
#include "tables/holdem/action_look.h"
#include "tables/holdem/hand_name.h"
#include "tables/holdem/holdem_sound.h"
#include "ui/chat_lines.h"
#include "ui/layout_file.h"
#include "ui/popup_ids.h"

namespace {

constexpr const char* kCardSheet = "Room/Cards/cards.plist";
// The loading screen adds both sheets; a table opened without it (tests, a direct launch)
// adds them itself.
constexpr const char* kAvatarSheet = "Common/Avatar2/Plist_Avatar2.plist";
// The jackpot counter's digits, the prize digits and the award event's picture.
constexpr const char* kExtrasSheets[] = {
    "Common/Jackpot/Plist_Jackpot.plist", "Room/Holdem/PrizeMoney/Plist_PrizeNum.plist",
    "Room/Holdem/Ani_Event/Plist_AniEvent.plist", "Room/Holdem/Ani_Jackpot/Plist_AniJackpot.plist"};
// Both the wait in m_Delay and the sweep of the timer ring in SetTurnSlot take this value, so they
// run for the same time.
constexpr float kTurnSeconds = 10.0f;
// No phase of a round lasts longer (a deal of nine players is under two seconds, a turn ten).
constexpr float kLongestPhase = 60.0f;
constexpr float kResultPause = 7.0f;
constexpr float kDealStep = 0.1f;
constexpr float kFlySeconds = 0.3f;
constexpr float kAwardEventPause = 1.4f;

// Where each screen position puts its seat (1280 x 720 design space), the offset of the seat's
// bet panel from the seat and whether the seat's chips and dealer marker lie to its right.
struct SeatPlace {
    engine::Vec2 place;
    engine::Vec2 bettingOffset;
    // Set for the local seat: its bet panel stays where the layout file put it and bettingOffset
    // is not read.
    bool keepLayoutOffset;
    // With 1 the dealer marker goes 82 to the right of the bet panel and the chips 70 to its left;
    // with 0 both are mirrored and the face-down cards are moved as well.
    uint8_t sideFlag;
};
// The index is the screen position counted from the local seat, not the seat number; seatPlace
// translates through m_ScreenPosition.
constexpr SeatPlace kSeatPlaces[kHoldemSeatCount] = {
    {{638, 182}, {0, 0}, true, 1},         {{357, 182}, {0, 122}, false, 0},
    {{139, 252}, {129, 122}, false, 0},    {{139, 541}, {129, -122}, false, 0},
    {{377, 622}, {0, -122}, false, 0},     {{900, 622}, {0, -122}, false, 1},
    {{1137, 541}, {-129, -122}, false, 1}, {{1137, 252}, {-129, 122}, false, 1},
    {{918, 182}, {0, 122}, false, 1},
};

void send(CPacket packet) {
    if (g_GameMain != nullptr) {
        g_GameMain->SendPacket(packet);
    }
}

// An empty list passes. The size limit matters as much as the codes, because the cards' positions
// become indices into m_CommunityImages.
bool isFaceUpBoard(const std::vector<int32_t>& cards) {
    return cards.size() <= kHoldemCommunityCards &&
           std::all_of(cards.begin(), cards.end(), [](int32_t code) { return isCardCode(code); });
}

CChatLines* chatBox() {
    if (g_GameMain == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get());
}

}  // namespace

// Only plain data is set here. Reset_Board cannot be used yet, because it works on widgets that
// bindWidgets attaches later.
CRoom_Holdem::CRoom_Holdem() : CTableScene({kHoldemSeatCount, true, true}) {
    Make_PokerID_List();
    for (auto& pocket : m_Pockets) {
        pocket = {kNoCard, kNoCard};
    }
}

// ---- building the table ---------------------------------------------------------------------

bool CRoom_Holdem::bindWidgets() {
    std::vector<const char*> sheets{kCardSheet, kAvatarSheet};
    sheets.insert(sheets.end(), std::begin(kExtrasSheets), std::end(kExtrasSheets));
    // showCard takes its pictures by frame name from the card sheet, so the sheet must be in the
    // cache before a card is drawn. A sheet that is already loaded is left alone.
    for (const char* sheet : sheets) {
        if (!engine::SpriteFrameCache::instance().isSpriteFramesWithFileLoaded(sheet)) {
            engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        }
    }
    std::shared_ptr<engine::Node> root = attachBoundLayout(*this, *this, kLayout).root;
    if (!root) {
        return false;
    }
    m_LayoutRoot = root;
    // A missing picture or deck sprite fails the whole binding, which is why the rest of the code
    // uses both arrays without null checks.
    for (size_t i = 0; i < m_CommunityImages.size(); ++i) {
        m_CommunityImages[i] =
            m_CommunityNode->findAs<engine::ui::ImageView>("card_" + std::to_string(i));
        if (!m_CommunityImages[i]) {
            engine::log("CRoom_Holdem: community card %zu missing", i);
            return false;
        }
    }
    for (size_t i = 0; i < m_Deck.size(); ++i) {
        m_Deck[i] = m_MovingCards->findAs<engine::ui::ImageView>("deck_" + std::to_string(i));
        if (!m_Deck[i]) {
            engine::log("CRoom_Holdem: deck sprite %zu missing", i);
            return false;
        }
    }
    // These places are read before anything moves: dealing carries the deck sprites away from
    // m_DeckHome, and showPlayerCard shifts the name panel. m_PotPlace is the point from which
    // moveChipToWinner measures chip offsets.
    m_DeckHome = m_Deck[0]->getPosition();
    m_MyJokboHome = m_MyJokboPanel->getPosition();
    m_PotPlace = m_TotalBetPanel->getPosition() - engine::Vec2{105, 0};
    if (!placeSeats(m_Players->findByPath("player"))) {
        return false;
    }
    setExitButton(m_Exit);
    setupReelGame();
    // The animation is optional. If the file fails to load, m_ShowdownAnimation stays empty, its
    // users test for that, and setShowDown's own 1.8 second timer still turns the hands up.
    engine::LoadedLayout showdown = loadLayoutFile("Room/Holdem/Ani_Showdown/Node_Showdown.csb");
    if (showdown.root && showdown.timeline) {
        m_AniShowdown->addChild(showdown.root);
        showdown.root->runAction(showdown.timeline);
        showdown.timeline->gotoFrameAndPause(0);
        showdown.timeline->setFrameEventCallback([this](const std::string& key) {
            if (key == "showdown") {
                Call_AniEnd_Showdown();
            }
        });
        m_ShowdownAnimation = showdown.timeline;
    }
    m_Slider->addEventListener([this](engine::Node*, engine::ui::Slider::EventType type) {
        if (type == engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED) {
            On_SliderEvent();
        }
    });
    for (engine::ui::CheckBox* box : reserveBoxes()) {
        box->addEventListener([this, box](engine::Node*, engine::ui::CheckBox::EventType) {
            On_TouchEvent_ReserveBet(box);
        });
    }
    // Unticking sends nothing. A tick before state 9 returns at once from On_ShowCardBox and
    // leaves the box ticked for On_Result to find.
    m_ShowCard->addEventListener([this](engine::Node*, engine::ui::CheckBox::EventType type) {
        if (type == engine::ui::CheckBox::EventType::SELECTED) {
            On_ShowCardBox();
        }
    });
    return true;
}

int CRoom_Holdem::localSeat() const {
    // An invalid seat number falls back to 0, so callers may index the seat arrays with the result
    // unchecked.
    const int seat = g_GameMain != nullptr ? g_GameMain->m_Room.seatNumber : 0;
    return isSeat(seat) ? seat : 0;
}

// The template is the local seat; eight clones take the other seats, each at the screen
// position of its distance from the local seat.
bool CRoom_Holdem::placeSeats(const std::shared_ptr<engine::Node>& local) {
    if (!local) {
        return false;
    }
    const int mine = localSeat();
    const engine::Vec2 layoutBetting = local->findByPath("betting")->getPosition();
    std::vector<engine::Vec2> dealerPlaces(kSeats);
    for (int p = 0; p < kSeats; ++p) {
        // Distance p from the local seat becomes a seat number, wrapping at nine: with local seat
        // 7, positions 0, 1, 2 and 3 hold seats 7, 8, 0 and 1.
        const int seat = (mine + p) % kSeats;
        std::shared_ptr<engine::Node> panel = p == 0 ? local : local->clone();
        if (p != 0) {
            panel->setName("player_" + std::to_string(p));
            m_Players->addChild(panel);
        }
        const SeatPlace& place = kSeatPlaces[p];
        panel->setPosition(place.place);
        HoldemSeatWidgets widgets;
        if (!HoldemSeatWidgets::kLayout.bind(widgets, *panel) || !setSeatPanel(seat, panel)) {
            return false;
        }
        widgets.root = panel;
        const engine::Size size = panel->getContentSize();
        const engine::Vec2 centre{size.width / 2, size.height / 2};
        const engine::Vec2 betting =
            place.keepLayoutOffset ? layoutBetting : centre + place.bettingOffset;
        widgets.m_Betting->setPosition(betting);
        // Chips lie on the table side of the bet panel, away from the dealer marker.
        const float chipSide = place.sideFlag ? -70.0f : 70.0f;
        widgets.m_Chips->setPosition(betting + engine::Vec2{chipSide, 0});
        if (place.sideFlag == 0) {
            // The cards' reference point is the avatar's centre, a little above the panel's.
            const engine::Vec2 cardsAt = centre + engine::Vec2{0, 20};
            widgets.m_FaceDown0->setPosition(engine::Vec2{-75, -6} + cardsAt);
            widgets.m_FaceDown1->setPosition(engine::Vec2{-54, -4} + cardsAt);
            widgets.m_FaceDown0->setRotation(-12);
        }
        // The dealer marker is placed in screen coordinates, so the bet panel's place is converted
        // from the seat panel's own; this takes the seat panel to be positioned by its centre. For
        // position 2 the centre cancels out: (139, 252) + (129, 122) = (268, 374), and with
        // sideFlag 0 the marker goes to (186, 374).
        const engine::Vec2 bettingOnScreen = place.place - centre + betting;
        dealerPlaces[seat] = bettingOnScreen + engine::Vec2{place.sideFlag ? 82.0f : -82.0f, 0};
        m_SeatWidgets[seat] = std::move(widgets);
        m_ScreenPosition[seat] = p;
        editableSeatRecord(seat)->sideFlag = place.sideFlag;
    }
    setBossMarker(m_DealerMark, dealerPlaces);
    return true;
}

void CRoom_Holdem::onEnterTable() {
    if (g_GameMain != nullptr) {
        const HoldemSeatWidgets& mine = m_SeatWidgets[localSeat()];
        const _MY_INFOMATION& me = g_GameMain->My_Infomation;
        mine.m_MarkPremium->setVisible(me.premiumLevel > 0);
        // Avatar kind 0 is a built-in picture; a photo arrives with the profile messages.
        if (me.avatarKind == 0) {
            g_GameMain->SetAvatarImage(seatPanel(localSeat())->m_Avatar.get(), me.avatarIndex);
        }
        if (CChatLines* chat = chatBox()) {
            chat->clearChat();
        }
    }
    m_DealerMark->setVisible(false);
    // The table starts empty; a player who sits down during a round gets the cards and bets from
    // On_TableState. Input is switched on only after the board has been cleared.
    Reset_Board();
    if (g_GameMain != nullptr) {
        g_GameMain->SetInputEnable(true);
    }
}

int CRoom_Holdem::screenPosition(int seat) const {
    return isSeat(seat) ? m_ScreenPosition[seat] : -1;
}

const std::array<int32_t, 2>& CRoom_Holdem::pocketCards(int seat) const {
    // Static, so the reference returned for an invalid seat stays valid after the call.
    static const std::array<int32_t, 2> kNone{kNoCard, kNoCard};
    return isSeat(seat) ? m_Pockets[seat] : kNone;
}

const HoldemSeatWidgets* CRoom_Holdem::holdemSeat(int seat) const {
    return isSeat(seat) ? &m_SeatWidgets[seat] : nullptr;
}

engine::Vec2 CRoom_Holdem::seatPlace(int seat) const {
    return isSeat(seat) ? kSeatPlaces[m_ScreenPosition[seat]].place : engine::Vec2{};
}

engine::Vec2 CRoom_Holdem::worldPlaceOf(const engine::Node& node) const {
    const engine::Node* parent = node.getParent();
    return parent != nullptr ? parent->convertToWorldSpace(node.getPosition()) : node.getPosition();
}

int64_t CRoom_Holdem::localMoney() const {
    const _T_ROOM_USER_INFO* record = seatRecord(localSeat());
    return record != nullptr ? record->money : 0;
}

void CRoom_Holdem::showCard(engine::ui::ImageView& image, int code) const {
    image.loadTexture(getCardPictureName(code), engine::ui::TextureResType::PLIST);
}

void CRoom_Holdem::update(float dt) {
    CTableScene::update(dt);
    // Counts down to zero and stops there. On_Result and moveChipToWinner use what is left as a
    // start delay, so it must not go negative.
    m_ChipAniTime = std::max(0.0f, m_ChipAniTime - dt);
    updateJackpot(dt);
}

// ---- state and round flow -------------------------------------------------------------------

void CRoom_Holdem::Set_State(int state) {
    // Only states 1, 8, 9 and 10 overwrite m_Delay. The others leave it, which lets On_TurnMessage
    // set ten seconds through SetTurnSlot and then enter state 6 without losing them.
    m_State = state;
    if (state == 1 || state == 8) {
        m_Delay = 0;
    } else if (state == 9) {
        m_Delay = kResultPause;
    } else if (state == 10) {
        m_Delay = 1.0f;
    }
}

void CRoom_Holdem::On_WaitRound() {
    Set_State(0);
}

void CRoom_Holdem::On_StartRound() {
    Set_State(1);
    // Reset_Board covered all the seats; those playing are uncovered here, so setInRound must have
    // been called for them already. On_StartRoundMessage does this while reading the seat list.
    for (int seat = 0; seat < kSeats; ++seat) {
        const HoldemSeatWidgets& w = m_SeatWidgets[seat];
        if (w.root->isVisible() && isInRound(seat)) {
            w.m_Cover->setVisible(false);
        }
    }
    m_ShowCard->setVisible(true);
    m_ShowCard->setSelected(false);
    m_ShowCard->setEnabled(true);
    m_ShowCard->setTouchEnabled(true);
}

void CRoom_Holdem::On_EndRound() {
    Reset_Board();
    m_ShowCard->setVisible(false);
    m_ShowCard->setSelected(false);
    Set_State(10);
}

void CRoom_Holdem::Reset_Board() {
    // Brings data and widgets back to an empty table, both on entering and at the end of a round.
    // It does not set m_State itself; On_EndRound does so afterwards.
    m_TurnSeat = -1;
    m_Pot = 0;
    m_CallLevel = m_HighestBet = m_MinimumRaise = m_RaiseAmount = 0;
    m_SeatBets.fill(0);
    m_StrongestAction = 0;
    m_LastAction = -1;
    m_Showdown = false;
    m_LocalWinner = false;
    stopTimer();
    m_Folded.fill(0);
    m_Winner.fill(0);
    m_CardsShown.fill(0);
    m_Results.clear();
    for (auto& pocket : m_Pockets) {
        pocket = {kNoCard, kNoCard};
    }
    m_Community.clear();
    for (int seat = 0; seat < kSeats; ++seat) {
        setInRound(seat, false);
        const HoldemSeatWidgets& w = m_SeatWidgets[seat];
        for (auto* node : std::initializer_list<engine::Node*>{
                 w.m_FaceDown0.get(), w.m_FaceDown1.get(), w.m_FaceUp0.get(), w.m_FaceUp1.get(),
                 w.m_Betting.get(), w.m_NodeWin.get(), w.m_BgJokbo.get(), w.m_BgIncome.get(),
                 w.m_JackpotPrize.get()}) {
            node->setVisible(false);
        }
        w.m_BetMoney->setString("");
        // A sign may still be waiting on a timed action from the last round; unless stopped, it
        // could act on a sign shown in the next one.
        for (const auto& sign : w.m_BetSign->getChildren()) {
            sign->stopAllActions();
            sign->setVisible(false);
        }
        w.m_Chips->removeAllChildren();
        w.m_Cover->setVisible(true);
    }
    m_MyCard0->setVisible(false);
    m_MyCard1->setVisible(false);
    m_MyJokboPanel->setVisible(false);
    m_MyJokboPanel->setPosition(m_MyJokboHome);
    m_TotalBetMoney->setString("");
    for (const auto& image : m_CommunityImages) {
        image->setVisible(false);
    }
    // Stopping the flights also drops their landed callbacks. One left running would read
    // m_Community[index] after the board has been cleared, or call On_TurnStart for a round that
    // is over.
    for (const auto& sprite : m_Deck) {
        sprite->stopAllActions();
        sprite->setVisible(false);
    }
    m_TotalChips->removeAllChildren();
    setEnabledBetButtons(false);
    SetEnabled_ReserveBetCheckBox(false);
    m_AniShowdown->setVisible(false);
    if (m_ShowdownAnimation) {
        m_ShowdownAnimation->pause();
    }
    m_EventCountdown->setVisible(false);
    stopSeatAnimations();
    resetExtras();
    refreshBetView();
}

void CRoom_Holdem::On_TurnStart() {
    // Called when the last card of a deal has landed. It tells the server that this client is
    // ready for the turn; someone only watching sends nothing and keeps the current state.
    if (!isInRound(localSeat())) {
        return;
    }
    Set_State(5);
    send(RoomTurnReady{m_GameNumber, localSeat()}.packet());
}

void CRoom_Holdem::SetTurnSlot(int seat) {
    m_TurnSeat = seat;
    m_Delay = kTurnSeconds;
    if (isLocalSeat(seat)) {
        refreshBetView();
        // With no money left there is nothing to choose, so the answer goes out at once: call if
        // there is a bet to match, otherwise check. With money, a bet reserved earlier is tried
        // first, and the buttons open only when applyReserveBet reports that it did nothing.
        if (localMoney() == 0) {
            Send_BetMoney(seat, m_HighestBet > 0 ? kHoldemCall : kHoldemCheck);
        } else if (!applyReserveBet()) {
            SetEnabled_BetButton(true);
        }
        SetEnabled_ReserveBetCheckBox(false);
        playSound("Sound/Sweep.wav");
    } else if (isInRound(localSeat()) && !m_Folded[localSeat()]) {
        // While it is not the local player's turn the reserve boxes open, but only if that player
        // is still in the hand.
        SetEnabled_ReserveBetCheckBox(true);
    }
    if (seat >= 0) {
        setTimer(seat, kTurnSeconds, 0);
    }
}

void CRoom_Holdem::setTimer(int seat, float seconds, float startPercent) {
    if (!isSeat(seat)) {
        return;
    }
    m_Timer->stopAllActions();
    m_Timer->setPosition(seatPlace(seat) - engine::Vec2{5, 5});
    m_Timer->setVisible(true);
    // The ring fills from startPercent to 100 over the given seconds, so a turn already under way
    // can start part-way round. The old action is stopped first, or two sweeps would drive the
    // same ring.
    m_Timer->setPercentage(startPercent);
    m_Timer->runAction(engine::ProgressTo::create(std::max(seconds, 0.0f), 100));
}

void CRoom_Holdem::stopTimer() {
    m_Timer->stopAllActions();
    m_Timer->setVisible(false);
}

void CRoom_Holdem::SetTotalBet(int64_t amount) {
    m_Pot = amount;
    m_TotalBetMoney->setString(toChipString(amount));
}

int CRoom_Holdem::GetUserSize() const {
    int count = 0;
    for (const HoldemSeatWidgets& w : m_SeatWidgets) {
        count += w.root->isVisible() ? 1 : 0;
    }
    return count;
}

// ---- hand names -----------------------------------------------------------------------------

namespace {

std::string handNameOf(const std::array<int32_t, 2>& pocket, const std::vector<int32_t>& board) {
    // The name is made from the two pocket cards plus whatever board is out, two to seven cards in
    // all, so it must be made again when either changes.
    std::vector<int> cards{pocket[0], pocket[1]};
    cards.insert(cards.end(), board.begin(), board.end());
    std::vector<int> ranks;
    const int category = CheckMade_Poker(cards, nullptr, &ranks, kGameTypeHoldem);
    return GetJokboText(category, ranks);
}

}  // namespace

void CRoom_Holdem::Set_MyCheckMade() {
    const int mine = localSeat();
    if (!isInRound(mine) || m_Folded[mine]) {
        return;
    }
    m_MyJokbo->setString(handNameOf(m_Pockets[mine], m_Community));
    m_MyJokboPanel->setVisible(true);
}

void CRoom_Holdem::showCardRankString(int seat) {
    if (!isSeat(seat)) {
        return;
    }
    m_SeatWidgets[seat].m_Jokbo->setString(handNameOf(m_Pockets[seat], m_Community));
}

void CRoom_Holdem::checkMadeOther() {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!isLocalSeat(seat) && m_SeatWidgets[seat].root->isVisible() && isInRound(seat)) {
            showCardRankString(seat);
        }
    }
}

// ---- messages -------------------------------------------------------------------------------

void CRoom_Holdem::onTableMessage(CPacket& packet) {
    // These handlers share one signature, so a new message of that kind needs only a line here.
    // The end and wait messages are tested apart because their handlers take no packet. An opcode
    // found in neither place is ignored.
    static constexpr struct {
        uint16_t opcode;
        void (CRoom_Holdem::*handler)(CPacket&);
    } kRoutes[] = {
        {OP_SC_ROOM_START_ROUND, &CRoom_Holdem::On_StartRoundMessage},
        {OP_SC_HOLDEM_TURN, &CRoom_Holdem::On_TurnMessage},
        {OP_SC_HOLDEM_BET, &CRoom_Holdem::On_BetMessage},
        {OP_SC_HOLDEM_BET_ROUND_END, &CRoom_Holdem::On_BetRoundEnd},
        {OP_SC_ROOM_RESULT, &CRoom_Holdem::On_ResultMessage},
        {OP_SC_ROOM_DEAL_CARD, &CRoom_Holdem::On_DealCardMessage},
        {OP_SC_ROOM_DOWN_CARD, &CRoom_Holdem::On_DownCardMessage},
        {OP_SC_HOLDEM_SHOWDOWN, &CRoom_Holdem::On_ShowdownMessage},
        {OP_SC_ROOM_OPEN_HANDS, &CRoom_Holdem::On_OpenHandsMessage},
        {OP_SC_ROOM_TABLE_STATE, &CRoom_Holdem::On_TableState},
        {OP_SC_HOLDEM_ROOM_STAKE, &CRoom_Holdem::On_RoomStake},
        {OP_SC_HOLDEM_SHOW_CARD, &CRoom_Holdem::On_ShowCardMessage},
        {OP_SC_ROOM_JACKPOT_WIN, &CRoom_Holdem::On_JackpotWin},
        {OP_SC_HOLDEM_REEL_EVENT, &CRoom_Holdem::On_ReelEventMessage},
    };
    if (packet.opcode() == OP_SC_ROOM_END_ROUND) {
        On_EndRound();
        return;
    }
    if (packet.opcode() == OP_SC_ROOM_WAIT_ROUND) {
        On_WaitRound();
        return;
    }
    for (const auto& route : kRoutes) {
        if (route.opcode == packet.opcode()) {
            (this->*route.handler)(packet);
            return;
        }
    }
}

void CRoom_Holdem::On_StartRoundMessage(CPacket& packet) {
    const std::optional<RoomStartRound> start = RoomStartRound::read(packet);
    if (!start || start->status != 0) {
        return;
    }
    m_GameNumber = start->gameNumber;
    m_PlayersInRound = 0;
    // The seats join the round before On_StartRound runs, because it uncovers only seats in the
    // round. The award event comes last, and On_DealCard_Pocket later leaves time for it.
    for (const RoundSeatMoney& entry : start->seats) {
        SetPlayerMoney(entry.seat, entry.money);
        setInRound(entry.seat, true);
        ++m_PlayersInRound;
    }
    SetTotalBet(start->pot);
    m_DealerSeat = start->bossSeat;
    SetBoss(start->bossSeat);
    m_DealerMark->setVisible(true);
    On_StartRound();
    applyAwardEvent(start->eventCount, start->eventTarget, start->eventPrize);
}

void CRoom_Holdem::On_TurnMessage(CPacket& packet) {
    const std::optional<HoldemTurn> turn = HoldemTurn::read(packet);
    if (!turn) {
        return;
    }
    m_DealerSeat = turn->dealerSeat;
    SetTurnSlot(turn->turnSeat);
    Set_State(6);
}

void CRoom_Holdem::On_BetMessage(CPacket& packet) {
    // Whatever the message holds, the local turn is over once the server reports a bet.
    if (isLocalSeat(m_TurnSeat)) {
        SetEnabled_BetButton(false);
    }
    const std::optional<HoldemBet> bet = HoldemBet::read(packet);
    if (!bet) {
        return;
    }
    m_StrongestAction = strongerAction(m_StrongestAction, bet->action);
    if (isLocalSeat(bet->seat)) {
        m_LastAction = bet->action;
    }
    SetTotalBet(bet->pot);
    m_CallLevel = bet->callLevel;
    SetBetMoney(bet->seat, bet->money, bet->bet, bet->action);
    m_Delay = 0;
    Set_State(7);
}

void CRoom_Holdem::On_BetRoundEnd(CPacket& packet) {
    if (HoldemBetRoundEnd::read(packet)) {
        completeBet();
    }
}

void CRoom_Holdem::On_ResultMessage(CPacket& packet) {
    const std::optional<HoldemResult> result = HoldemResult::read(packet);
    if (!result) {
        return;
    }
    m_Results.clear();
    // Counts winner records, not seats: two records for one seat give 2 here but one flag in
    // m_Winner. moveChipToWinner allows for the difference.
    m_ResultCount = static_cast<int>(result->winners.size());
    auto store = [this](const HoldemResultRecord& record, bool winner) {
        m_Results.push_back({record.seat, winner, record.nickname, record.money, record.amount});
        if (winner) {
            m_Winner[record.seat] = 1;
        }
    };
    for (const HoldemWinnerRecord& winner : result->winners) {
        store(winner.record, true);
    }
    for (const HoldemResultRecord& loser : result->losers) {
        store(loser, false);
    }
    SetBoss(result->bossSeat);
    On_Result(result->showResult);
}

void CRoom_Holdem::storePockets(const std::vector<HoldemPocketCards>& pockets) {
    // Seats not in the list keep their cards. The seat number indexes m_Pockets directly, so it
    // must be a valid seat by now.
    for (const HoldemPocketCards& pocket : pockets) {
        m_Pockets[pocket.seat] = {pocket.card1, pocket.card2};
    }
}

void CRoom_Holdem::On_DealCardMessage(CPacket& packet) {
    const std::optional<HoldemDealCard> deal = HoldemDealCard::read(packet);
    // A list of pockets stops at its first bad record; with none left there is nothing to deal.
    if (!deal || deal->pockets.empty()) {
        return;
    }
    m_GameNumber = deal->gameNumber;
    storePockets(deal->pockets);
    On_DealCard_Pocket();
}

void CRoom_Holdem::On_DownCardMessage(CPacket& packet) {
    const std::optional<HoldemDownCard> down = HoldemDownCard::read(packet);
    if (!down) {
        return;
    }
    // The board holds five cards, all face up: a message that would overfill it, or that
    // carries the hidden-card code, is dropped whole.
    if (!isFaceUpBoard(down->cards) ||
        m_Community.size() + down->cards.size() > kHoldemCommunityCards) {
        engine::log("CRoom_Holdem: %zu community cards after %zu; dropped", down->cards.size(),
                    m_Community.size());
        return;
    }
    // Stored before the deal starts, because On_DealCard_Community counts back from the board's
    // new size to find which places the cards take.
    m_Community.insert(m_Community.end(), down->cards.begin(), down->cards.end());
    On_DealCard_Community(static_cast<int>(down->cards.size()));
}

void CRoom_Holdem::On_ShowdownMessage(CPacket& packet) {
    const std::optional<HoldemShowdown> showdown = HoldemShowdown::read(packet);
    if (!showdown || showdown->pockets.empty()) {
        return;
    }
    // The cards are stored now and turned up 1.8 seconds later, when setShowDown's callback reads
    // them.
    storePockets(showdown->pockets);
    setShowDown();
}

void CRoom_Holdem::On_OpenHandsMessage(CPacket& packet) {
    const std::optional<HoldemOpenHands> open = HoldemOpenHands::read(packet);
    if (!open || open->pockets.empty()) {
        return;
    }
    storePockets(open->pockets);
    On_ApplyJokbo();
}

void CRoom_Holdem::On_RoomStake(CPacket& packet) {
    const std::optional<HoldemRoomStake> stake = HoldemRoomStake::read(packet);
    if (stake && g_GameMain != nullptr) {
        g_GameMain->m_Room.stakeMoney = stake->stake;
    }
}

void CRoom_Holdem::On_ShowCardMessage(CPacket& packet) {
    const std::optional<HoldemShowCard> shown = HoldemShowCard::read(packet);
    if (!shown) {
        return;
    }
    storePockets({shown->pocket});
    // In state 10 the board has been reset, so the cards are kept but not turned up.
    if (m_State <= 9) {
        showPlayerCard(shown->pocket.seat);
    }
}

void CRoom_Holdem::On_JackpotWin(CPacket& packet) {
    const std::optional<RoomJackpotWin> win = RoomJackpotWin::read(packet);
    if (!win) {
        return;
    }
    // win->money is a balance, so it replaces the old one rather than being added to it. The
    // channel decides which purse it belongs to: 0 is silver, 1 is money.
    if (g_GameMain != nullptr && win->userId == g_GameMain->My_Infomation.userId) {
        if (g_GameMain->m_Channel == 0) {
            g_GameMain->My_Infomation.silver = win->money;
        } else if (g_GameMain->m_Channel == 1) {
            g_GameMain->My_Infomation.money = win->money;
        }
    }
    const int seat = getUserSlotIndex(win->userId);
    if (seat >= 0) {
        SetPlayerMoney(seat, win->money);
        setJackpotPrize(win->userId, win->prize);
    }
}

// The snapshot for a player who sits down during a round.
void CRoom_Holdem::On_TableState(CPacket& packet) {
    const std::optional<HoldemTableState> snapshot = HoldemTableState::read(packet);
    if (!snapshot) {
        return;
    }
    // Tested before anything is changed, so a bad board leaves the table as it was.
    if (!isFaceUpBoard(snapshot->community)) {
        return;
    }
    m_PlayersInRound = 0;
    for (const HoldemSnapshotSeat& entry : snapshot->seats) {
        const int seat = entry.seat;
        const HoldemSeatWidgets& w = m_SeatWidgets[seat];
        m_Folded[seat] = entry.folded ? 1 : 0;
        setInRound(seat, true);
        ++m_PlayersInRound;
        m_SeatBets[seat] = entry.bet;
        w.m_Cover->setVisible(entry.folded);
        m_Pockets[seat] = {entry.card1, entry.card2};
        const bool local = isLocalSeat(seat);
        engine::ui::ImageView& first = local ? *m_MyCard0 : *w.m_FaceDown0;
        engine::ui::ImageView& second = local ? *m_MyCard1 : *w.m_FaceDown1;
        for (auto [image, code] :
             {std::pair{&first, entry.card1}, std::pair{&second, entry.card2}}) {
            // An unknown card keeps the picture its widget already has.
            if (code != kNoCard) {
                showCard(*image, code);
            }
        }
        // During the deal, visibility is left to Set_DealCard_Pocket, which shows cards as their
        // time comes. Otherwise folded hands are hidden, except that the local player still sees
        // their own.
        if (snapshot->phase != kPhaseDealing) {
            first.setVisible(!entry.folded || local);
            second.setVisible(!entry.folded || local);
        }
    }
    SetTotalBet(snapshot->pot);
    ConvertBetToChip(snapshot->pot, *m_TotalChips, true, false, false);
    m_Community = snapshot->community;
    for (size_t i = 0; i < m_Community.size(); ++i) {
        showCard(*m_CommunityImages[i], m_Community[i]);
        m_CommunityImages[i]->setVisible(true);
    }
    // The hand name counts the board, so it follows it.
    Set_MyCheckMade();
    // Raw float bytes from the wire: anything that is not a time of a phase counts as none left.
    const float raw = snapshot->remainingSeconds;
    // NaN fails every ordered comparison and would pass through clamp unchanged, hence the
    // separate test. So -3 gives 0, 75 gives 60 and infinity gives 0.
    const float remaining = std::isfinite(raw) ? std::clamp(raw, 0.0f, kLongestPhase) : 0.0f;
    m_Delay = remaining;
    applyAwardEvent(snapshot->eventCount, snapshot->eventTarget, snapshot->eventPrize);
    if (m_AwardEvent) {
        m_Delay += kAwardEventPause;
    }
    switch (snapshot->phase) {
        case kPhaseDealing:
            Set_State(2);
            Set_DealCard_Pocket(remaining);
            break;
        case kPhaseBoard:
            Set_State(4);
            break;
        case kPhaseBetting:
            Set_State(7);
            m_TurnSeat = snapshot->turnSeat;
            setTimer(snapshot->turnSeat, remaining, remaining / 10 * 10);
            break;
        case kPhaseHandsOpen:
            storePockets(snapshot->openHands);
            Set_State(8);
            On_ApplyJokbo();
            break;
        default:
            break;
    }
}

// ---- the deal -------------------------------------------------------------------------------

void CRoom_Holdem::dealOneCard(int spriteIndex, engine::Node& target, const char* sound,
                               std::function<void()> landed) {
    // With no sprite for it, a card lands at once, without flight or sound. The callback must
    // still run, since the last card's one moves the round on.
    if (spriteIndex < 0 || spriteIndex >= kDeckSprites) {
        landed();
        return;
    }
    engine::ui::ImageView& sprite = *m_Deck[static_cast<size_t>(spriteIndex)];
    sprite.stopAllActions();
    sprite.setPosition(m_DeckHome);
    sprite.setScale(0.25f);
    sprite.setVisible(true);
    const engine::Vec2 to = worldPlaceOf(target);
    // m_Delay is read here and fixed for this card; the caller raises it between calls to space
    // the cards. The sprite is hidden before landed runs, so the real card takes its place.
    sprite.runAction(engine::Sequence::create(
        {engine::DelayTime::create(m_Delay),
         engine::CallFunc::create([sound] { playSound(sound); }),
         engine::Spawn::create(
             {engine::ScaleTo::create(kFlySeconds, 1.0f), engine::MoveTo::create(kFlySeconds, to)}),
         engine::Hide::create(), engine::CallFunc::create(std::move(landed))}));
}

namespace {

// The deal order: from the dealer round the table, seats in the round only.
std::vector<int> dealOrder(int dealer, const std::function<bool(int)>& inRound) {
    std::vector<int> order;
    // A dealer out of range counts as seat 0. With dealer 7 and seats 1, 7 and 8 playing, the
    // order is 7, 8, 1.
    const int start = dealer >= 0 && dealer < kHoldemSeatCount ? dealer : 0;
    for (int i = 0; i < kHoldemSeatCount; ++i) {
        const int seat = (start + i) % kHoldemSeatCount;
        if (inRound(seat)) {
            order.push_back(seat);
        }
    }
    return order;
}

}  // namespace

void CRoom_Holdem::On_DealCard_Pocket() {
    Set_State(2);
    // The award event's prize shows before the cards come.
    m_Delay = m_AwardEvent ? kAwardEventPause : 0;
    dealPocketsFrom(0);
}

void CRoom_Holdem::Set_DealCard_Pocket(float remaining) {
    const int players = std::max(m_PlayersInRound, 1);
    // The deal's full length is the last card's start plus its flight. Four players make eight
    // cards: 0.8 - 0.1 + 0.3 = 1.0 second. With 0.45 remaining, 0.55 has passed, so cards 0 to 5
    // show at once and the last two fly.
    const float whole = 2 * players * kDealStep - kDealStep + kFlySeconds;
    m_Delay = 0;
    dealPocketsFrom(std::max(0.0f, whole - remaining));
}

// Deals both passes; a card whose time had passed `elapsed` seconds into the deal is shown at
// once (a player who sits down during the deal).
void CRoom_Holdem::dealPocketsFrom(float elapsed) {
    const std::vector<int> order =
        dealOrder(m_DealerSeat, [this](int seat) { return isInRound(seat) && !m_Folded[seat]; });
    if (order.empty()) {
        return;
    }
    for (const auto& sprite : m_Deck) {
        sprite->setVisible(false);
    }
    const int mine = localSeat();
    int cardIndex = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < order.size(); ++i, ++cardIndex) {
            const int seat = order[i];
            const bool local = seat == mine;
            const HoldemSeatWidgets& w = m_SeatWidgets[seat];
            std::shared_ptr<engine::ui::ImageView> target =
                local ? (pass == 0 ? m_MyCard0 : m_MyCard1)
                      : (pass == 0 ? w.m_FaceDown0 : w.m_FaceDown1);
            const bool lastCard = pass == 1 && i + 1 == order.size();
            // This may run long after the loop has moved on, so it captures by value. The card
            // code is read from m_Pockets at landing, not now.
            auto landed = [this, target, seat, pass, local, lastCard] {
                target->setVisible(true);
                const int code = m_Pockets[seat][pass];
                // The local card is drawn in any case; another seat's only when its code is known,
                // and otherwise the widget keeps its picture. On the second pass both cards are
                // down, so the local hand can be named or a known hand elsewhere turned up.
                if (local || code != kNoCard) {
                    showCard(*target, code);
                    if (pass == 1 && local) {
                        Set_MyCheckMade();
                    } else if (pass == 1 && code != kNoCard) {
                        showPlayerCard(seat);
                    }
                }
                if (lastCard) {
                    On_TurnStart();
                }
            };
            const float at = cardIndex * kDealStep;
            if (at < elapsed) {
                landed();
                continue;
            }
            dealOneCard(cardIndex, *target, "Sound/DealHoleCard.wav", landed);
            m_Delay += kDealStep;
        }
    }
    // Turns the start time of a card after the last into the landing time of the last. Four
    // players after a 1.4 second award wait: 1.4 + 0.8 - 0.1 + 0.3 = 2.4 seconds.
    m_Delay = std::max(0.0f, m_Delay - kDealStep) + kFlySeconds;
}

void CRoom_Holdem::On_DealCard_Community(int count) {
    Set_State(4);
    // At a showdown the current m_Delay is kept, so that the cards wait for the hands to be turned
    // up.
    if (!m_Showdown) {
        m_Delay = 0;
    }
    const int total = static_cast<int>(m_Community.size());
    for (int j = 0; j < count; ++j) {
        // The new cards are the last ones on the board: for the flop, total 3 and count 3 give 0,
        // 1 and 2; for the turn, 4 and 1 give index 3.
        const int index = total - count + j;
        std::shared_ptr<engine::ui::ImageView> image = m_CommunityImages[index];
        const bool last = j + 1 == count;
        dealOneCard(j, *image, "Sound/DealCommunityCard.wav", [this, image, index, last] {
            showCard(*image, m_Community[index]);
            image->setVisible(true);
            // Each of the flop's cards stops a reel; the third shows the reel game's award.
            if (index < 3) {
                stopReel(index);
                if (index == 2) {
                    showReelGameAward();
                }
            }
            if (last) {
                On_TurnStart();
                if (isInRound(localSeat())) {
                    Set_MyCheckMade();
                }
            }
        });
        // Cards start 0.55 seconds apart, with a further half second after the flop and after the
        // turn. All five dealt from zero start at 0, 0.55, 1.1, 2.15 and 3.2.
        m_Delay += 0.55f;
        if (index == 2 || index == 3) {
            m_Delay += 0.5f;
        }
    }
    m_Delay = m_Delay - kDealStep + kFlySeconds;
}
