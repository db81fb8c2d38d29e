/*
 * Turns the server's round packets into cards, totals and marks on the felt. bindWidgets must
 * succeed first: it loads the sheets and finds the slots, marks and seats that the later steps
 * use. onTableMessage then routes each packet: a start clears the board, a card list extends a
 * hand, and a result shows the winner and adds to the record. m_Hands holds what lies on the felt
 * and is what the next card list is compared with. The record and the count of rounds outlast
 * Reset_Board, so they carry on from one round to the next.
 */
#include "tables/baccarat/room_baccarat.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/game_main.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/render/sprite_frame_cache.h"
#include "net/dropped_message_log.h"
#include "net/packet.h"
#include "rules/card.h"
#include "rules/poker_voice.h"
#include "ui/chat_lines.h"
#include "ui/popup_ids.h"

namespace {

constexpr const char* kCardSheet = "Room/Cards/cards.plist";
constexpr const char* kAvatarSheet = "Common/Avatar2/Plist_Avatar2.plist";
constexpr float kRecordSlideSeconds = 0.2f;
constexpr float kCardFlySeconds = 0.3f;

// Seats 1..6; seat 0 stays where the layout puts its template.
constexpr engine::Vec2 kSeatPlaces[CRoom_Baccarat::kSeats - 1] = {
    {450, 153}, {841, 153}, {259, 188}, {1030, 188}, {71, 257}, {1211, 257},
};

// The record's pictures, by winner (0 player, 1 banker, 2 tie).
constexpr const char* kRecordPictures[] = {
    "Room/Baccarat/mark_player.png",
    "Room/Baccarat/mark_banker.png",
    "Room/Baccarat/mark_tie.png",
};
// Indexed by the same winner numbers as kRecordPictures and the marks in showWinner, so the three
// orders must change together.
constexpr const char* kWinnerNames[] = {"PLAYER WINS", "BANKER WINS", "TIE"};

// Null when there is no game object or the popup is not a CChatLines; callers must test it.
CChatLines* chatBox() {
    if (g_GameMain == nullptr) {
        return nullptr;
    }
    return dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get());
}

// Reaches direct children only, and passes over nodes that are not widgets.
void disableChildren(engine::Node& parent) {
    for (const auto& child : parent.getChildren()) {
        if (auto* widget = dynamic_cast<engine::ui::Widget*>(child.get())) {
            widget->setEnabled(false);
        }
    }
}

void hideWinMarks(engine::Node& parent) {
    for (const auto& child : parent.getChildren()) {
        if (auto win = child->findByPath("win")) {
            win->setVisible(false);
        }
    }
}

}  // namespace

CRoom_Baccarat::CRoom_Baccarat()
    : CTableScene(Rules{.seatCount = kSeats, .hasBoss = false, .hasBookExit = false}) {
    Make_PokerID_List();
}

// ---- building the table ---------------------------------------------------------------------

bool CRoom_Baccarat::bindWidgets() {
    for (const char* sheet : {kCardSheet, kAvatarSheet}) {
        // Card pictures are later loaded by frame name, so the sheets must be in the cache before
        // Reset_Board runs. A sheet already loaded is not loaded again.
        if (!engine::SpriteFrameCache::instance().isSpriteFramesWithFileLoaded(sheet)) {
            engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        }
    }
    // The order matters: attaching the layout fills the parent nodes in which the three other
    // steps search, and the first failure skips the rest.
    if (!attachBoundLayout(*this, *this, kLayout).root || !bindCardSlots() || !bindRecordMarks() ||
        !placeSeats()) {
        return false;
    }
    // The layout leaves the panel at its hidden place, so this is read before any slide moves it.
    m_RecordHiddenPos = m_RecordPanel->getPosition();
    setExitButton(m_Exit);
    return true;
}

// The layout places each slot where its card lands; the cards wait at the shoe.
bool CRoom_Baccarat::bindCardSlots() {
    // Hand 0 is the player's and 1 the banker's, as in m_Hands.
    const std::shared_ptr<engine::Node> hands[2] = {m_PlayerCards, m_BankerCards};
    for (int hand = 0; hand < 2; ++hand) {
        for (int i = 0; i < kHandSlots; ++i) {
            auto slot = hands[hand]->findAs<engine::ui::ImageView>("card_" + std::to_string(i));
            if (!slot) {
                engine::log("CRoom_Baccarat: card slot %d of hand %d missing", i, hand);
                return false;
            }
            // Read before the move on the next line empties `slot`, and before Reset_Board takes
            // the card to the shoe, after which the landing place could no longer be had from the
            // widget.
            m_SlotPlaces[hand][i] = slot->getPosition();
            m_CardSlots[hand][i] = std::move(slot);
        }
    }
    return true;
}

bool CRoom_Baccarat::bindRecordMarks() {
    for (int i = 0; i < kRecordMarks; ++i) {
        m_RecordMarks[i] =
            m_RecordMarksNode->findAs<engine::ui::ImageView>("mark_" + std::to_string(i));
        // One missing mark fails the whole binding, which lets refreshRecord use all of them
        // without a test.
        if (!m_RecordMarks[i]) {
            engine::log("CRoom_Baccarat: record mark %d missing", i);
            return false;
        }
    }
    return true;
}

// The template is seat 0; six clones take the other seats at their own places.
bool CRoom_Baccarat::placeSeats() {
    std::shared_ptr<engine::Node> templ = m_Players->findByPath("player");
    templ->setVisible(false);
    // Both own-seat signs are hidden before the template is cloned; onEnterTable shows them on one
    // seat only.
    templ->findByPath("sign_my")->setVisible(false);
    templ->findByPath("bg_my")->setVisible(false);
    if (!setSeatPanel(0, templ)) {
        return false;
    }
    for (int seat = 1; seat < kSeats; ++seat) {
        std::shared_ptr<engine::Node> panel = templ->clone();
        panel->setName("player_" + std::to_string(seat));
        // kSeatPlaces leaves out seat 0, hence the shift: seat 1 takes entry 0 (450, 153) and seat
        // 6 entry 5 (1211, 257).
        panel->setPosition(kSeatPlaces[seat - 1]);
        m_Players->addChild(panel);
        if (!setSeatPanel(seat, panel)) {
            return false;
        }
    }
    return true;
}

void CRoom_Baccarat::onEnterTable() {
    if (CChatLines* chat = chatBox()) {
        chat->clearChat();
    }
    if (g_GameMain != nullptr) {
        // Without a panel for the seat number, no seat is marked as one's own.
        if (const CSeatPanel* mine = seatPanel(g_GameMain->m_Room.seatNumber)) {
            mine->root->findByPath("sign_my")->setVisible(true);
            mine->root->findByPath("bg_my")->setVisible(true);
        }
    }
    Reset_Board();
    // With an empty record this hides every mark the layout shows.
    refreshRecord();
    if (g_GameMain != nullptr) {
        g_GameMain->SetInputEnable(true);
    }
    engine::log("CRoom_Baccara::init true");
}

// ---- the board ------------------------------------------------------------------------------

void CRoom_Baccarat::Reset_Board() {
    for (int seat = 0; seat < kSeats; ++seat) {
        setInRound(seat, false);
    }
    for (auto& hand : m_CardSlots) {
        for (auto& slot : hand) {
            // A card still flying has to be stopped first, or its move would carry it off the shoe
            // again.
            slot->stopAllActions();
            slot->setPosition(m_ShoePos);
            slot->loadTexture(getCardPictureName(kNoCard), engine::ui::TextureResType::PLIST);
        }
    }
    for (auto& hand : m_Hands) {
        // With the hands empty, the next card list counts as new from its first card.
        hand.clear();
    }
    m_Winner = kNoWinner;
    m_PlayerTotal->setVisible(false);
    m_BankerTotal->setVisible(false);
    m_ResultText->setString("");
    if (m_BetMenu) {
        hideWinMarks(*m_BetMarkCommon);
        hideWinMarks(*m_BetMarkPlayer);
        disableChildren(*m_BetButtonCommon);
        disableChildren(*m_BetButtonPlayer);
        m_CompleteBet->setEnabled(false);
        m_ResetBet->setEnabled(false);
    }
}

// Out-of-range arguments fall back instead of reading past the arrays: a hand other than 1 is the
// player's, and a bad index is slot 0, so (5, -1) gives the player's first slot.
const engine::ui::ImageView& CRoom_Baccarat::cardSlot(int hand, int index) const {
    return *m_CardSlots[hand == 1 ? 1 : 0][index >= 0 && index < kHandSlots ? index : 0];
}

// Where the card lands, not where it is now; the arguments fall back as in cardSlot.
engine::Vec2 CRoom_Baccarat::slotPos(int hand, int index) const {
    return m_SlotPlaces[hand == 1 ? 1 : 0][index >= 0 && index < kHandSlots ? index : 0];
}

// Collects the two named buttons and the direct child widgets of both groups, the same set
// Reset_Board disables.
std::vector<const engine::ui::Widget*> CRoom_Baccarat::bettingControls() const {
    std::vector<const engine::ui::Widget*> controls = {m_CompleteBet.get(), m_ResetBet.get()};
    for (const auto* parent : {m_BetButtonCommon.get(), m_BetButtonPlayer.get()}) {
        for (const auto& child : parent->getChildren()) {
            if (auto* widget = dynamic_cast<const engine::ui::Widget*>(child.get())) {
                controls.push_back(widget);
            }
        }
    }
    return controls;
}

void CRoom_Baccarat::On_ShowRecord() {
    // Ends a slide under way, so that showing and hiding never pull the panel at once; the new
    // slide starts from wherever it stands.
    m_RecordPanel->stopAllActions();
    m_RecordPanel->runAction(engine::MoveTo::create(kRecordSlideSeconds, m_RecordShownPos));
}

void CRoom_Baccarat::On_HideRecord() {
    m_RecordPanel->stopAllActions();
    m_RecordPanel->runAction(engine::MoveTo::create(kRecordSlideSeconds, m_RecordHiddenPos));
}

// `winner` must be 0, 1 or 2, since it indexes the marks, names and pictures unchecked.
void CRoom_Baccarat::showWinner(int winner, int playerPoints, int bankerPoints) {
    m_Winner = winner;
    const std::shared_ptr<engine::Node> marks[] = {m_WinPlayer, m_WinBanker, m_WinTie};
    marks[winner]->setVisible(true);
    m_PlayerTotal->setString(std::to_string(playerPoints));
    m_BankerTotal->setString(std::to_string(bankerPoints));
    m_PlayerTotal->setVisible(true);
    m_BankerTotal->setVisible(true);
    // Winner 1 with 3 and 7 points reads "BANKER WINS  3 : 7".
    m_ResultText->setString(std::string(kWinnerNames[winner]) + "  " +
                            std::to_string(playerPoints) + " : " + std::to_string(bankerPoints));
    m_Record.push_back(winner);
    // With 20 marks, the 21st result pushes out the oldest.
    while (m_Record.size() > static_cast<size_t>(kRecordMarks)) {
        m_Record.pop_front();
    }
    refreshRecord();
}

void CRoom_Baccarat::refreshRecord() {
    for (int i = 0; i < kRecordMarks; ++i) {
        // Mark 0 is the oldest winner kept; after three rounds marks 0 to 2 show and the rest stay
        // hidden.
        const bool filled = static_cast<size_t>(i) < m_Record.size();
        m_RecordMarks[i]->setVisible(filled);
        if (filled) {
            m_RecordMarks[i]->loadTexture(kRecordPictures[m_Record[i]]);
        }
    }
}

// ---- messages -------------------------------------------------------------------------------

void CRoom_Baccarat::onTableMessage(CPacket& packet) {
    switch (packet.opcode()) {
        case OP_SC_ROOM_START_ROUND:
            On_StartRound(packet);
            break;
        case OP_SC_ROOM_DOWN_CARD:
            On_DownCard(packet);
            break;
        // Under this opcode the table receives the round's result.
        case OP_SC_ROOM_TURN_SLOT:
            On_RoundResult(packet);
            break;
        case OP_SC_ROOM_DEAL_CARD:
            // This message and the next are read and the result dropped; neither changes the
            // table.
            BaccaratDealCard::read(packet);
            break;
        case OP_SC_ROOM_CHANGE_BOSS:
            BaccaratChangeBoss::read(packet);
            break;
        default:
            break;
    }
}

// A seat the table does not have is skipped (and logged by the base); the others still count.
void CRoom_Baccarat::On_StartRound(CPacket& packet) {
    const std::optional<BaccaratStartRound> start = BaccaratStartRound::read(packet);
    // An unreadable packet or a status other than 0 leaves the last round on the felt.
    if (!start || start->status != 0) {
        return;
    }
    // Must come before the loop, because it takes every seat out of the round.
    Reset_Board();
    m_GameNumber = start->gameNumber;
    for (const BaccaratRoundSeat& seat : start->seats) {
        if (isSeat(seat.seat)) {
            SetPlayerMoney(seat.seat, seat.money);
        }
        setInRound(seat.seat, true);
    }
}

// The hand's cards so far: those not yet on the table fly there from the shoe. A list shorter
// than what the table shows (a new deal the table missed the start of) starts the hand again.
void CRoom_Baccarat::On_DownCard(CPacket& packet) {
    const std::optional<BaccaratDownCard> down = BaccaratDownCard::read(packet);
    if (!down) {
        return;
    }
    // Cards of another game are logged but still shown. Game number 0 means no start was seen yet,
    // so nothing is logged then. admit() stands last, so it is asked only when there is a line to
    // write.
    if (down->gameNumber != m_GameNumber && m_GameNumber != 0 && dropped_message_log::admit()) {
        engine::log("CRoom_Baccarat: cards of game %d during game %d", down->gameNumber,
                    m_GameNumber);
    }
    std::vector<int32_t>& hand = m_Hands[down->hand];
    size_t from = hand.size();
    // The sizes are compared first because std::equal reads as many cards from the new list as the
    // hand holds. With {5, 9} on the table, {5, 9, 2} leaves `from` at 2 and only the third card
    // flies; {7, 9} differs and sets it to 0, so both fly again.
    if (down->cards.size() < hand.size() ||
        !std::equal(hand.begin(), hand.end(), down->cards.begin())) {
        from = 0;
    }
    hand = down->cards;
    for (size_t i = from; i < hand.size(); ++i) {
        auto& slot = m_CardSlots[down->hand][i];
        slot->loadTexture(getCardPictureName(hand[i]), engine::ui::TextureResType::PLIST);
        // The old move is stopped before the card goes back to the shoe, so each flight starts
        // there and only one runs per slot.
        slot->stopAllActions();
        slot->setPosition(m_ShoePos);
        slot->runAction(engine::MoveTo::create(kCardFlySeconds, m_SlotPlaces[down->hand][i]));
    }
}

void CRoom_Baccarat::On_RoundResult(CPacket& packet) {
    const std::optional<BaccaratRoundResult> result = BaccaratRoundResult::read(packet);
    if (!result) {
        return;
    }
    // Counts results received, not starts, so a round joined midway counts too.
    ++m_RoundsSeen;
    showWinner(result->winner, result->playerPoints(), result->bankerPoints());
}
