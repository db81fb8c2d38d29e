/*
 * Turns server messages into changes of seat records, seat widgets and the local player's balance,
 * and sends back the answers some of them call for. A packet enters through DispatchPacket, is
 * matched against a table of room opcodes, and goes on to the derived table's hook when none fits.
 * Handlers find a seat either by the number in the message, which passes checkedSeat, or by user
 * id through getUserSlotIndex, then call the same seat methods the tables can use. Those methods
 * use panel widgets without null checks, which relies on init having succeeded first.
 */
#include "tables/table_scene.h"

#include <limits>
#include <utility>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "net/dropped_message_log.h"
#include "net/messages/economy_messages.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "rules/money_text.h"
#include "ui/chat_lines.h"
#include "ui/popup_ids.h"

namespace {

// The colour of the game-message line that greets each user at the table.
constexpr engine::Color3B kEnteredColour{188, 174, 163};

// The balance of the current channel: silver in channel 0, money in channel 1; the tournament
// channels keep theirs on the server.
int64_t* localChannelMoney() {
    // Null here means there is no local balance to change, so callers test the pointer before
    // writing through it.
    if (g_GameMain == nullptr) {
        return nullptr;
    }
    switch (g_GameMain->m_Channel) {
        case 0:
            return &g_GameMain->My_Infomation.silver;
        case 1:
            return &g_GameMain->My_Infomation.money;
        default:
            return nullptr;
    }
}

// False while there is no game object, so code behind a true result uses g_GameMain without
// testing it again.
bool isLocalUser(uint32_t userId) {
    return g_GameMain != nullptr && userId == g_GameMain->My_Infomation.userId;
}

// Null when there is no such popup or it is not a CChatLines, since dynamic_cast passes a null
// pointer through. The result is a raw pointer that owns nothing, so callers use it at once and do
// not keep it.
CChatLines* existingChatBox() {
    return g_GameMain != nullptr
               ? dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get())
               : nullptr;
}

void setChatTabShown(bool shown) {
    if (CChatLines* chat = existingChatBox()) {
        chat->setOpenTabShown(shown);
    }
}

// Takes a non-const reference, so callers put the packet in a named variable first. Without a game
// object the packet is silently not sent.
void send(CPacket& packet) {
    if (g_GameMain != nullptr) {
        g_GameMain->SendPacket(packet);
    }
}

}  // namespace

// The three per-seat vectors get their size here and keep it, so one isSeat check covers them all
// and pointers into them last as long as the scene. A negative seat count gives empty vectors, and
// isSeat then refuses every number.
CTableScene::CTableScene(Rules rules)
    : m_Rules(rules),
      m_Seats(static_cast<size_t>(rules.seatCount > 0 ? rules.seatCount : 0)),
      m_Panels(m_Seats.size()),
      m_InRound(m_Seats.size(), 0) {}

bool CTableScene::init() {
    // The base is initialised first; if that fails, bindWidgets does not run.
    if (!CUI_Base::init() || !bindWidgets()) {
        return false;
    }
    // Every seat must have been handed a panel by now. setSeatPanel sets root only after the
    // required children were found, so testing root is enough to vouch for name, avatar, money and
    // booked-exit widgets as well. A table of 9 seats with panels for 0 to 7 fails here at seat 8.
    for (int seat = 0; seat < seatCount(); ++seat) {
        if (!m_Panels[seat].root) {
            engine::log("Table %s: no panel for seat %d", typeName(), seat);
            return false;
        }
    }
    scheduleUpdate();
    // Done after the checks, so a failed init leaves the chat tab as it was; onExit shows it
    // again. The hook comes last and finds all panels bound.
    setChatTabShown(false);
    onEnterTable();
    return true;
}

void CTableScene::openChatBox() {
    if (g_GameMain == nullptr) {
        return;
    }
    // The box is made visible before it is looked up, so one that exists only after this call is
    // still found and slid open.
    g_GameMain->setVisible_UI(popup::kChatBox, true);
    if (CChatLines* chat = existingChatBox()) {
        chat->openPanel();
    }
}

void CTableScene::onExit() {
    // m_Left keeps the tab and the hook to a single run if onExit is called again. It is set
    // before the hook, so a nested call skips this block too; the base's onExit runs each time.
    if (!m_Left) {
        m_Left = true;
        setChatTabShown(true);
        onLeaveTable();
    }
    CUI_Base::onExit();
}

// ---- seats ----------------------------------------------------------------------------------

int CTableScene::checkedSeat(int seat, const char* what) const {
    if (isSeat(seat)) {
        return seat;
    }
    // admit() decides only whether a line is logged; the seat is refused either way.
    if (dropped_message_log::admit()) {
        engine::log("Table %s: %s for seat %d outside the table's %d seats; dropped", typeName(),
                    what, seat, seatCount());
    }
    return -1;
}

bool CTableScene::setSeatPanel(int seat, std::shared_ptr<engine::Node> panel) {
    if (checkedSeat(seat, "panel") < 0 || !panel) {
        return false;
    }
    // Bound into a local first, so a panel that lacks a required child leaves the seat's earlier
    // panel in place. The move into root has to wait until bind and the log line have used the
    // panel.
    CSeatPanel bound;
    if (!CSeatPanel::kLayout.bind(bound, *panel)) {
        engine::log("Table %s: seat %d panel \"%s\" is incomplete", typeName(), seat,
                    panel->getName().c_str());
        return false;
    }
    bound.root = std::move(panel);
    m_Panels[seat] = std::move(bound);
    return true;
}

void CTableScene::setExitButton(std::shared_ptr<engine::ui::Button> exit) {
    m_Exit = std::move(exit);
    if (!m_Exit) {
        return;
    }
    // ENDED alone counts, so a press that is cancelled sends nothing. The listener holds a plain
    // this, so it must not fire once the scene is gone.
    m_Exit->addTouchEventListener([this](engine::Node*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::ENDED) {
            On_TouchEvent_Menu();
        }
    });
}

// Only stores the two; the marker does not move until the next SetBoss.
void CTableScene::setBossMarker(std::shared_ptr<engine::Node> marker,
                                std::vector<engine::Vec2> positions) {
    m_BossMarker = std::move(marker);
    m_BossPositions = std::move(positions);
}

const _T_ROOM_USER_INFO* CTableScene::seatRecord(int seat) const {
    return isSeat(seat) ? &m_Seats[seat] : nullptr;
}

const CSeatPanel* CTableScene::seatPanel(int seat) const {
    return isSeat(seat) ? &m_Panels[seat] : nullptr;
}

bool CTableScene::isInRound(int seat) const {
    return isSeat(seat) && m_InRound[seat] != 0;
}

void CTableScene::setInRound(int seat, bool inRound) {
    if (checkedSeat(seat, "round flag") >= 0) {
        m_InRound[seat] = inRound ? 1 : 0;
    }
}

void CTableScene::Add_User(int seat, uint32_t userId, const std::string& nickname, int64_t money,
                           bool bookExit, const std::string& /*text*/, char /*sex*/, int voice,
                           int /*number*/, bool /*flag*/, int hasPhoto, int avatarIndex) {
    // Past this check the seat indexes both the record and the panel. An occupied seat is simply
    // overwritten, and the round flag is left alone.
    if (checkedSeat(seat, "user") < 0) {
        return;
    }
    _T_ROOM_USER_INFO& record = m_Seats[seat];
    record.userId = userId;
    record.money = money;
    record.voice = voice;

    const CSeatPanel& panel = m_Panels[seat];
    panel.root->setVisible(true);
    panel.m_Name->setString(StrConv::a2u(nickname));
    panel.m_Avatar->setVisible(true);
    // With a photo the avatar widget keeps its present picture here; On_UserList requests the
    // photo and On_ProfilePhoto sets the image when it arrives.
    if (hasPhoto == 0 && g_GameMain != nullptr) {
        g_GameMain->SetAvatarImage(panel.m_Avatar.get(), avatarIndex);
    }
    SetPlayerMoney(seat, money);
    if (m_Rules.hasBookExit) {
        setBookExit(seat, bookExit);
    }
}

void CTableScene::Remove_User(uint32_t userId) {
    const int seat = getUserSlotIndex(userId);
    if (seat < 0) {
        return;
    }
    const CSeatPanel& panel = m_Panels[seat];
    panel.root->setVisible(false);
    // The flag is cleared because the record stays: isInRound would otherwise still report the
    // departed user as playing.
    m_InRound[seat] = 0;
    panel.m_BookExit->setVisible(false);
    // The cover is the one optional widget of a panel, hence the test.
    if (panel.m_Cover) {
        panel.m_Cover->setVisible(true);
    }
}

// Records start with id 0, so an id of 0 matches the first seat that has not been filled yet.
int CTableScene::getUserSlotIndex(uint32_t userId) const {
    for (int seat = 0; seat < seatCount(); ++seat) {
        if (m_Seats[seat].userId == userId) {
            return seat;
        }
    }
    return -1;
}

void CTableScene::SetPlayerMoney(int seat, int64_t money) {
    if (checkedSeat(seat, "money") < 0) {
        return;
    }
    // Record and text change together, so code that alters a seat's money should come through
    // here.
    m_Seats[seat].money = money;
    m_Panels[seat].m_UserMoney->setString(toChipString(money, false));
}

void CTableScene::setBookExit(int seat, bool on) {
    if (checkedSeat(seat, "booked exit") >= 0) {
        m_Panels[seat].m_BookExit->setVisible(on);
    }
}

void CTableScene::SetBoss(int seat) {
    if (checkedSeat(seat, "dealer") < 0) {
        return;
    }
    // The seat is remembered even when the table has no marker or too few positions; with 5
    // positions, seat 6 becomes bossSeat() but the marker stays put. A refused seat changes
    // neither.
    m_BossSeat = seat;
    if (m_BossMarker && static_cast<size_t>(seat) < m_BossPositions.size()) {
        m_BossMarker->setPosition(m_BossPositions[seat]);
    }
}

void CTableScene::On_TouchEvent_Menu() {
    CPacket packet = RoomExitRequest{}.packet();
    send(packet);
    if (m_Exit) {
        // Prevents a second request while the first is open. On_BookExit makes the button
        // touchable again when the answer concerns the local seat.
        m_Exit->setTouchEnabled(false);
    }
}

// ---- messages -------------------------------------------------------------------------------

void CTableScene::DispatchPacket(CPacket& packet) {
    // The try spans the table's own hook as well, so a derived table need not catch short messages
    // itself.
    try {
        if (!dispatchRoomMessage(packet)) {
            onTableMessage(packet);
        }
    } catch (const CPacketException&) {
        if (dropped_message_log::admit()) {
            engine::log("Table %s: short message %d dropped", typeName(), packet.opcode());
        }
    }
}

bool CTableScene::dispatchRoomMessage(CPacket& packet) {
    // The room messages every table handles alike; the table's own go to onTableMessage.
    static constexpr struct {
        uint16_t opcode;
        void (CTableScene::*handler)(CPacket&);
    } kRoutes[] = {
        {OP_SC_ROOM_USER_LIST, &CTableScene::On_UserList},
        {OP_SC_ROOM_USER_LEAVE, &CTableScene::On_UserLeave},
        {OP_SC_ROOM_BOOK_EXIT, &CTableScene::On_BookExit},
        {OP_SC_ROOM_USER_MONEY, &CTableScene::On_UserMoney},
        {OP_SC_ROOM_VOICE_QUERY, &CTableScene::On_VoiceQuery},
        {OP_SC_ROOM_VOICE_INFO, &CTableScene::On_VoiceInfo},
        {OP_SC_ROOM_MOVE_FAIL, &CTableScene::On_MoveFail},
        {OP_SC_ROOM_SLOT_QUERY, &CTableScene::On_SlotQuery},
        {OP_SC_ROOM_SEAT_FLAG, &CTableScene::On_SeatFlag},
        {OP_SC_PROFILE_PHOTO, &CTableScene::On_ProfilePhoto},
        {OP_SC_ROOM_MONEY_ADD, &CTableScene::On_MoneyAdd},
        {OP_SC_ROOM_USER_ID_CHANGE, &CTableScene::On_UserIdChange},
    };
    // A matched opcode counts as handled even if its handler could not read the message, so
    // onTableMessage does not see it. An unmatched packet has not been read from at this point.
    for (const auto& route : kRoutes) {
        if (route.opcode == packet.opcode()) {
            (this->*route.handler)(packet);
            return true;
        }
    }
    return false;
}

// Each record in order; a record for a seat the table does not have is dropped whole.
void CTableScene::On_UserList(CPacket& packet) {
    const std::optional<RoomUserList> list = RoomUserList::read(packet);
    if (!list) {
        return;
    }
    for (const RoomUserRecord& user : list->users) {
        const int seat = checkedSeat(user.seat, "user record");
        if (seat < 0) {
            // Skips this record only; the ones after it are still seated.
            continue;
        }
        const char sex = user.sex == 1 ? 'W' : 'M';
        Add_User(seat, user.userId, user.nickname, user.money, user.bookExit, user.text, sex,
                 user.voice, 0, user.flag, user.hasPhoto, user.avatarIndex);
        if (isLocalUser(user.userId)) {
            if (m_Rules.hasBoss) {
                SetBoss(list->bossSeat);
            }
            // Must follow Add_User, which has just written the voice from the message. The local
            // choice replaces it, and On_VoiceQuery later reports this value to the server.
            m_Seats[seat].voice = g_GameMain->m_VoiceChoice;
            CPacket seated = RoomSeatedRequest{g_GameMain->m_Room.seatNumber}.packet();
            send(seated);
        } else if (user.hasPhoto == 1) {
            CPacket photo = ProfilePhotoRequest{user.userId}.packet();
            send(photo);
        }
        if (g_GameMain != nullptr) {
            g_GameMain->addGameMessage(
                "[" + StrConv::a2u(user.nickname) + "]" +
                    std::string(catalogueMessage(CatalogueLanguage::Mongolian, kMsgUserEntered)),
                kEnteredColour);
        }
    }
}

void CTableScene::On_UserLeave(CPacket& packet) {
    const std::optional<RoomUserLeave> leave = RoomUserLeave::read(packet);
    if (!leave) {
        return;
    }
    // The local user's own departure ends the table: input is switched off and the lobby is set as
    // next scene, while seats and dealer stay untouched.
    if (isLocalUser(leave->userId)) {
        g_GameMain->SetInputEnable(false);
        g_GameMain->setNextScene(kSceneLobby);
        return;
    }
    Remove_User(leave->userId);
    if (m_Rules.hasBoss) {
        // Unsigned on the wire: a huge value is no seat either.
        const uint32_t boss = leave->bossSeat;
        // Compared while still unsigned, so 4294967295 fails the test and becomes -1, which
        // SetBoss logs and drops; the previous dealer then stays.
        SetBoss(boss < static_cast<uint32_t>(seatCount()) ? static_cast<int>(boss) : -1);
    }
}

void CTableScene::On_BookExit(CPacket& packet) {
    const std::optional<RoomBookExit> book = RoomBookExit::read(packet);
    if (!book) {
        return;
    }
    const int seat = getUserSlotIndex(book->userId);
    if (seat < 0) {
        return;
    }
    if (m_Rules.hasBookExit) {
        setBookExit(seat, book->booked);
    }
    // Outside the hasBookExit test, so a table without the mark still gets its button back. It
    // happens whether the exit was booked or cancelled, but not for another player's seat.
    if (g_GameMain != nullptr && seat == g_GameMain->m_Room.seatNumber && m_Exit) {
        m_Exit->setTouchEnabled(true);
    }
}

void CTableScene::On_UserMoney(CPacket& packet) {
    const std::optional<RoomUserMoney> change = RoomUserMoney::read(packet);
    if (!change) {
        return;
    }
    const int seat = getUserSlotIndex(change->userId);
    if (seat >= 0) {
        SetPlayerMoney(seat, change->money);
    }
    // Independent of the seat lookup: the balance follows even if no record holds the id. In
    // channels other than 0 and 1 only the seat changes.
    if (isLocalUser(change->userId)) {
        if (int64_t* balance = localChannelMoney()) {
            *balance = change->money;
        }
    }
}

void CTableScene::On_VoiceQuery(CPacket& packet) {
    if (!RoomVoiceQuery::read(packet) || g_GameMain == nullptr) {
        return;
    }
    // The seat number comes from the game object, not from this message, and is checked because it
    // indexes the records below.
    const int seat = checkedSeat(g_GameMain->m_Room.seatNumber, "voice query");
    if (seat < 0) {
        return;
    }
    // The local seat's record: its user id and its voice.
    CPacket answer = RoomVoiceInfoRequest{m_Seats[seat].userId, m_Seats[seat].voice}.packet();
    send(answer);
}

void CTableScene::On_VoiceInfo(CPacket& packet) {
    const std::optional<RoomVoiceInfo> info = RoomVoiceInfo::read(packet);
    if (!info) {
        return;
    }
    const int seat = getUserSlotIndex(info->userId);
    if (seat >= 0) {
        m_Seats[seat].voice = info->voice;
    }
}

void CTableScene::On_MoveFail(CPacket& packet) {
    // Gives the player control again after a refused move; a message that cannot be read leaves
    // input as it is.
    if (RoomMoveFail::read(packet) && g_GameMain != nullptr) {
        g_GameMain->SetInputEnable(true);
    }
}

void CTableScene::On_SlotQuery(CPacket& packet) {
    if (!RoomSlotQuery::read(packet) || g_GameMain == nullptr) {
        return;
    }
    CPacket answer = RoomSlotReply{g_GameMain->m_Room.seatNumber}.packet();
    send(answer);
}

// Read and not acted on.
void CTableScene::On_SeatFlag(CPacket& packet) {
    RoomSeatFlag::read(packet);
}

// A photo longer than the message holds drops the whole message.
void CTableScene::On_ProfilePhoto(CPacket& packet) {
    const std::optional<ProfilePhoto> photo = ProfilePhoto::read(packet);
    if (!photo) {
        return;
    }
    // The sprite is created before any seat is looked up, so a picture for a user without a seat
    // here is still handed over. An empty picture skips this step, yet the avatar below can still
    // be set.
    if (!photo->picture.empty() && g_GameMain != nullptr) {
        g_GameMain->createProfileSprite(photo->userId, photo->length, photo->picture.data());
    }
    const int seat = getUserSlotIndex(photo->userId);
    if (seat < 0 || photo->kind != 0 || g_GameMain == nullptr) {
        return;
    }
    g_GameMain->SetAvatarImage(m_Panels[seat].m_Avatar.get(), photo->avatarValue);
}

// The amount goes to the local player, whoever the message names.
void CTableScene::On_MoneyAdd(CPacket& packet) {
    const std::optional<RoomMoneyAdd> add = RoomMoneyAdd::read(packet);
    if (!add) {
        return;
    }
    if (int64_t* balance = localChannelMoney()) {
        // Held at the ends of int64: the amount is the server's, and a sum past them would be
        // undefined arithmetic.
        if (__builtin_add_overflow(*balance, add->amount, balance)) {
            *balance = add->amount < 0 ? std::numeric_limits<int64_t>::min()
                                       : std::numeric_limits<int64_t>::max();
        }
    }
}

void CTableScene::On_UserIdChange(CPacket& packet) {
    const std::optional<RoomUserIdChange> change = RoomUserIdChange::read(packet);
    if (!change) {
        return;
    }
    const int seat = getUserSlotIndex(change->oldId);
    if (seat >= 0) {
        // Only the id changes; later messages under the new id find the same seat with its money,
        // voice and widgets intact.
        m_Seats[seat].userId = change->newId;
    }
}
