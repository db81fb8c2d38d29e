#include "tables/table_scene.h"

#include <utility>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "rules/money_text.h"

namespace {

// The colour of the game-message line that greets each user at the table.
constexpr engine::Color3B kEnteredColour{188, 174, 163};

// The balance of the current channel: silver in channel 0, money in channel 1; the tournament
// channels keep theirs on the server.
int64_t* localChannelMoney() {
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

bool isLocalUser(uint32_t userId) {
    return g_GameMain != nullptr && userId == g_GameMain->My_Infomation.userId;
}

void send(CPacket& packet) {
    if (g_GameMain != nullptr) {
        g_GameMain->SendPacket(packet);
    }
}

}  // namespace

CTableScene::CTableScene(Rules rules)
    : m_Rules(rules),
      m_Seats(static_cast<size_t>(rules.seatCount > 0 ? rules.seatCount : 0)),
      m_Panels(m_Seats.size()),
      m_InRound(m_Seats.size(), 0) {}

bool CTableScene::init() {
    if (!CUI_Base::init() || !bindWidgets()) {
        return false;
    }
    for (int seat = 0; seat < seatCount(); ++seat) {
        if (!m_Panels[seat].root) {
            engine::log("Table %s: no panel for seat %d", typeName(), seat);
            return false;
        }
    }
    scheduleUpdate();
    onEnterTable();
    return true;
}

void CTableScene::onExit() {
    if (!m_Left) {
        m_Left = true;
        onLeaveTable();
    }
    CUI_Base::onExit();
}

// ---- seats ----------------------------------------------------------------------------------

int CTableScene::checkedSeat(int seat, const char* what) const {
    if (isSeat(seat)) {
        return seat;
    }
    engine::log("Table %s: %s for seat %d outside the table's %d seats; dropped", typeName(), what,
                seat, seatCount());
    return -1;
}

bool CTableScene::setSeatPanel(int seat, std::shared_ptr<engine::Node> panel) {
    if (checkedSeat(seat, "panel") < 0 || !panel) {
        return false;
    }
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
    m_Exit->addTouchEventListener([this](engine::Node*, engine::ui::TouchEventType type) {
        if (type == engine::ui::TouchEventType::ENDED) {
            On_TouchEvent_Menu();
        }
    });
}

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
    m_InRound[seat] = 0;
    panel.m_BookExit->setVisible(false);
    if (panel.m_Cover) {
        panel.m_Cover->setVisible(true);
    }
}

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
    m_BossSeat = seat;
    if (m_BossMarker && static_cast<size_t>(seat) < m_BossPositions.size()) {
        m_BossMarker->setPosition(m_BossPositions[seat]);
    }
}

void CTableScene::On_TouchEvent_Menu() {
    CPacket packet(OP_CS_ROOM_EXIT);
    send(packet);
    if (m_Exit) {
        m_Exit->setTouchEnabled(false);
    }
}

// ---- messages -------------------------------------------------------------------------------

void CTableScene::DispatchPacket(CPacket& packet) {
    try {
        if (!dispatchRoomMessage(packet)) {
            onTableMessage(packet);
        }
    } catch (const CPacketException&) {
        engine::log("Table %s: short message %d dropped", typeName(), packet.opcode());
    }
}

bool CTableScene::dispatchRoomMessage(CPacket& packet) {
    switch (packet.opcode()) {
        case OP_SC_ROOM_USER_LIST:
            On_UserList(packet);
            return true;
        case OP_SC_ROOM_USER_LEAVE:
            On_UserLeave(packet);
            return true;
        case OP_SC_ROOM_BOOK_EXIT:
            On_BookExit(packet);
            return true;
        case OP_SC_ROOM_USER_MONEY:
            On_UserMoney(packet);
            return true;
        case OP_SC_ROOM_VOICE_QUERY:
            On_VoiceQuery();
            return true;
        case OP_SC_ROOM_VOICE_INFO:
            On_VoiceInfo(packet);
            return true;
        case OP_SC_ROOM_MOVE_FAIL:
            if (g_GameMain != nullptr) {
                g_GameMain->SetInputEnable(true);
            }
            return true;
        case OP_SC_ROOM_SLOT_QUERY:
            On_SlotQuery();
            return true;
        case OP_SC_ROOM_SEAT_FLAG:
            On_SeatFlag(packet);
            return true;
        case OP_SC_PROFILE_PHOTO:
            On_ProfilePhoto(packet);
            return true;
        case OP_SC_ROOM_MONEY_ADD:
            On_MoneyAdd(packet);
            return true;
        case OP_SC_ROOM_USER_ID_CHANGE:
            On_UserIdChange(packet);
            return true;
        default:
            return false;
    }
}

// uint32 header, int32 boss seat, then to the end of the payload per user: int32 seat,
// uint32 user id, string nickname, int64 money, bool book exit, string text, char sex,
// bool flag, int32 voice, char code, int32 has photo, int32 avatar index
void CTableScene::On_UserList(CPacket& packet) {
    packet.read<uint32_t>();
    const int32_t bossSeat = packet.read<int32_t>();
    while (packet.hasRemaining()) {
        const int32_t seat = packet.read<int32_t>();
        const uint32_t userId = packet.read<uint32_t>();
        std::string nickname, text;
        packet >> nickname;
        const int64_t money = packet.read<int64_t>();
        const bool bookExit = packet.read<bool>();
        packet >> text;
        const char sex = packet.read<char>() == 1 ? 'W' : 'M';
        const bool flag = packet.read<bool>();
        const int32_t voice = packet.read<int32_t>();
        packet.read<char>();
        const int32_t hasPhoto = packet.read<int32_t>();
        const int32_t avatarIndex = packet.read<int32_t>();

        // A record for a seat the table does not have is dropped whole.
        if (checkedSeat(seat, "user record") < 0) {
            continue;
        }
        Add_User(seat, userId, nickname, money, bookExit, text, sex, voice, 0, flag, hasPhoto,
                 avatarIndex);
        if (isLocalUser(userId)) {
            if (m_Rules.hasBoss) {
                SetBoss(bossSeat);
            }
            m_Seats[seat].voice = g_GameMain->m_VoiceChoice;
            // int32 local seat number
            CPacket seated(OP_CS_ROOM_SEATED);
            seated.append<int32_t>(g_GameMain->m_MySeatNumber);
            send(seated);
        } else if (hasPhoto == 1) {
            // uint32 user id
            CPacket photo(OP_CS_PROFILE_PHOTO_REQ);
            photo.append<uint32_t>(userId);
            send(photo);
        }
        if (g_GameMain != nullptr) {
            g_GameMain->addGameMessage(
                "[" + StrConv::a2u(nickname) + "]" +
                    std::string(catalogueMessage(CatalogueLanguage::Mongolian, kMsgUserEntered)),
                kEnteredColour);
        }
    }
}

// uint32 user id, uint32 (not used), uint32 new boss seat
void CTableScene::On_UserLeave(CPacket& packet) {
    const uint32_t userId = packet.read<uint32_t>();
    packet.read<uint32_t>();
    const uint32_t bossSeat = packet.read<uint32_t>();
    if (isLocalUser(userId)) {
        g_GameMain->SetInputEnable(false);
        g_GameMain->setNextScene(kSceneLobby);
        return;
    }
    Remove_User(userId);
    if (m_Rules.hasBoss) {
        // Unsigned on the wire: a huge value is no seat either.
        SetBoss(bossSeat < static_cast<uint32_t>(seatCount()) ? static_cast<int>(bossSeat) : -1);
    }
}

// uint32 user id, bool booked
void CTableScene::On_BookExit(CPacket& packet) {
    const uint32_t userId = packet.read<uint32_t>();
    const bool booked = packet.read<bool>();
    const int seat = getUserSlotIndex(userId);
    if (seat < 0) {
        return;
    }
    if (m_Rules.hasBookExit) {
        setBookExit(seat, booked);
    }
    if (g_GameMain != nullptr && seat == g_GameMain->m_MySeatNumber && m_Exit) {
        m_Exit->setTouchEnabled(true);
    }
}

// uint32 user id, int64 money, int32 (not used), int32 (not used)
void CTableScene::On_UserMoney(CPacket& packet) {
    const uint32_t userId = packet.read<uint32_t>();
    const int64_t money = packet.read<int64_t>();
    packet.read<int32_t>();
    packet.read<int32_t>();
    const int seat = getUserSlotIndex(userId);
    if (seat >= 0) {
        SetPlayerMoney(seat, money);
    }
    if (isLocalUser(userId)) {
        if (int64_t* balance = localChannelMoney()) {
            *balance = money;
        }
    }
}

// (no payload read)
void CTableScene::On_VoiceQuery() {
    if (g_GameMain == nullptr) {
        return;
    }
    const int seat = checkedSeat(g_GameMain->m_MySeatNumber, "voice query");
    if (seat < 0) {
        return;
    }
    // uint32 user id of the local seat's record, int32 its voice
    CPacket packet(OP_CS_ROOM_VOICE_INFO);
    packet.append<uint32_t>(m_Seats[seat].userId);
    packet.append<int32_t>(m_Seats[seat].voice);
    send(packet);
}

// uint32 user id, int32 voice
void CTableScene::On_VoiceInfo(CPacket& packet) {
    const uint32_t userId = packet.read<uint32_t>();
    const int32_t voice = packet.read<int32_t>();
    const int seat = getUserSlotIndex(userId);
    if (seat >= 0) {
        m_Seats[seat].voice = voice;
    }
}

// (no payload read)
void CTableScene::On_SlotQuery() {
    if (g_GameMain == nullptr) {
        return;
    }
    // int32 local seat number
    CPacket packet(OP_CS_ROOM_SLOT_REPLY);
    packet.append<int32_t>(g_GameMain->m_MySeatNumber);
    send(packet);
}

// int32, bool, int32: read and not acted on
void CTableScene::On_SeatFlag(CPacket& packet) {
    packet.read<int32_t>();
    packet.read<bool>();
    packet.read<int32_t>();
}

// uint32 user id, int32 kind, int32 avatar value, int32 length, `length` bytes of picture
void CTableScene::On_ProfilePhoto(CPacket& packet) {
    const uint32_t userId = packet.read<uint32_t>();
    const int32_t kind = packet.read<int32_t>();
    const int32_t avatarValue = packet.read<int32_t>();
    const int32_t length = packet.read<int32_t>();
    if (length > 0) {
        // More than the payload holds stops at its end (the read throws).
        if (static_cast<uint32_t>(length) > packet.remaining()) {
            engine::log("Table %s: photo of %d bytes in %u; dropped", typeName(), length,
                        packet.remaining());
            return;
        }
        std::vector<uint8_t> photo(static_cast<size_t>(length));
        packet.read(photo.data(), static_cast<uint32_t>(length));
        if (g_GameMain != nullptr) {
            g_GameMain->createProfileSprite(userId, length, photo.data());
        }
    }
    const int seat = getUserSlotIndex(userId);
    if (seat < 0 || kind != 0 || g_GameMain == nullptr) {
        return;
    }
    g_GameMain->SetAvatarImage(m_Panels[seat].m_Avatar.get(), avatarValue);
}

// uint32 user id, string nickname, int64 amount
void CTableScene::On_MoneyAdd(CPacket& packet) {
    packet.read<uint32_t>();
    std::string nickname;
    packet >> nickname;
    const int64_t amount = packet.read<int64_t>();
    if (int64_t* balance = localChannelMoney()) {
        *balance += amount;
    }
}

// uint32 old user id, uint32 new user id
void CTableScene::On_UserIdChange(CPacket& packet) {
    const uint32_t oldId = packet.read<uint32_t>();
    const uint32_t newId = packet.read<uint32_t>();
    const int seat = getUserSlotIndex(oldId);
    if (seat >= 0) {
        m_Seats[seat].userId = newId;
    }
}
