// The messages the server sends while the lobby is current: the player's balances, the room
// list and each table's seats. Every count, seat and stake is checked against the game's
// tables before it indexes anything; a bad record is dropped with what stood before intact.

#include "net/messages/lobby_messages.h"

#include <string>

#include "app/game_main.h"
#include "engine/base/log.h"
#include "engine/widgets/image_view.h"
#include "net/messages/account_messages.h"
#include "net/messages/game_kinds.h"
#include "net/messages/table_messages.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "rules/money_text.h"
#include "rules/stake_tables.h"
#include "scenes/lobby/lobby_holdem.h"
#include "ui/popup_ids.h"

namespace {

// On_FreeRefill fills the single %d with an int, so a change to this text must keep exactly one
// int placeholder.
constexpr const char* kFreeRefillFormat = "Үнэгүй цэнэглэх эрх %d авсан байна.";
constexpr const char* kMaintenanceText = "Одоо хяналт шалгалтын цаг\n байна.";
// The one non-zero result of a UserMoney reply that raises a message box; other non-zero results
// only give input back.
constexpr uint8_t kUserMoneyMaintenance = 10;

}  // namespace

// Finds the packet's opcode in kRoutes by a linear scan and calls the handler paired with it. Each
// handler parses its own message, so supporting a new opcode takes a row here and a member
// function of the same signature.
void CLobby_Holdem::DispatchPacket(CPacket& packet) {
    static constexpr struct {
        uint16_t opcode;
        void (CLobby_Holdem::*handler)(CPacket&);
    } kRoutes[] = {
        {OP_SC_USER_INFO, &CLobby_Holdem::On_UserInfo},
        {OP_SC_LOBBY_USER_LIST, &CLobby_Holdem::On_ReadAndIgnore},
        {OP_SC_LOBBY_STATUS, &CLobby_Holdem::On_ReadAndIgnore},
        {OP_SC_LOBBY_ADD_ROOM, &CLobby_Holdem::On_AddRoom},
        {OP_SC_LOBBY_DEL_ROOM, &CLobby_Holdem::On_DelRoom},
        {OP_SC_QUICK_JOIN_NO_ROOM, &CLobby_Holdem::On_QuickJoinNoRoom},
        {OP_SC_ROOM_DETAIL, &CLobby_Holdem::On_RoomDetail},
        {OP_SC_ROOM_USER_MONEY, &CLobby_Holdem::On_FreeRefill},
        {OP_SC_ENTER_CHANNEL, &CLobby_Holdem::On_ReadAndIgnore},
        {OP_SC_USER_MONEY, &CLobby_Holdem::On_UserMoney},
        {OP_SC_LOBBY_MONEY_LIST, &CLobby_Holdem::On_ReadAndIgnore},
        {OP_SC_SAFE_IN_OUT, &CLobby_Holdem::On_SafeInOut},
        {OP_SC_SILVER, &CLobby_Holdem::On_Silver},
        {OP_SC_PREMIUM, &CLobby_Holdem::On_Premium},
        {OP_SC_PROFILE_PHOTO, &CLobby_Holdem::On_ProfilePhoto},
        {OP_SC_CASH, &CLobby_Holdem::On_Cash},
        {OP_SC_TOURNAMENT_LIST, &CLobby_Holdem::On_TournamentList},
        {OP_SC_TOURNAMENT_UPDATE, &CLobby_Holdem::On_TournamentUpdate},
        {OP_SC_TOURNAMENT_REGISTER, &CLobby_Holdem::On_TournamentRegister},
        {OP_SC_TOURNAMENT_STATE, &CLobby_Holdem::On_TournamentState},
    };
    // The handlers use g_GameMain and the layout's required widgets without testing them for null.
    // This check stands in for those tests: without a running game or a built lobby the packet is
    // dropped unread.
    if (g_GameMain == nullptr || !m_Root) {
        return;
    }
    for (const auto& route : kRoutes) {
        if (route.opcode == packet.opcode()) {
            // A message that ends too early throws out of its read call. The handlers in this file
            // finish reading before they change anything, so catching here loses that one message
            // and leaves balances, rooms and seats as they were.
            try {
                (this->*route.handler)(packet);
            } catch (const CPacketException&) {
                engine::log("CLobby_Holdem: short message %d dropped", packet.opcode());
            }
            // One packet goes to one handler; leaving here also keeps a handled or short message
            // away from the unknown-opcode log below.
            return;
        }
    }
    engine::log("처리할 수 없는 opcode : %d\n", packet.opcode());
}

// Parses the message and discards the result. Routing these opcodes here keeps expected traffic
// from being logged as unknown.
void CLobby_Holdem::On_ReadAndIgnore(CPacket& packet) {
    switch (packet.opcode()) {
        case OP_SC_LOBBY_USER_LIST:
            LobbyUserList::read(packet);
            break;
        case OP_SC_LOBBY_STATUS:
            LobbyStatus::read(packet);
            break;
        case OP_SC_LOBBY_MONEY_LIST:
            LobbyMoneyList::read(packet);
            break;
        // Of the opcodes routed here only OP_SC_ENTER_CHANNEL has no case of its own. Another
        // opcode added to the route needs its own case, or it would be parsed as an
        // EnterChannelReply.
        default:
            EnterChannelReply::read(packet);
            break;
    }
}

// Copies the reply into My_Infomation, the player record the other handlers here also update and
// compare user ids against. When the read yields nothing the old record stays whole.
void CLobby_Holdem::On_UserInfo(CPacket& packet) {
    const std::optional<UserInfo> info = UserInfo::read(packet);
    if (!info) {
        return;
    }
    _MY_INFOMATION& me = g_GameMain->My_Infomation;
    me.userId = info->userId;
    me.money = info->money;
    me.nickname = info->nickname;
    // Zero maps to 'M' and every other value to 'W', so an unexpected number still gives one of
    // the two letters.
    me.gender = info->gender == 0 ? 'M' : 'W';
    me.profileText = info->unusedText;
    me.premiumLevel = info->premiumLevel;
    me.safeMoney = info->safeBalance;
    me.extraValue1 = info->unused1;
    me.extraValue2 = info->unused2;
    me.silver = info->silver;
    if (g_GameMain->m_Channel != kChannelSilver) {  // money: the cash and tournament channels
        m_Money->setString(toStringWithComma(me.money));
    }
}

// Makes all its checks before it copies a field, and hands ownership to the caller without listing
// the entry. The duplicate check looks only at listed rooms, so the caller must list each entry
// before converting the next record; otherwise two records with one id in the same message would
// both pass.
std::unique_ptr<ListBoxItem_Room> CLobby_Holdem::entryFromRecord(const LobbyRoomRecord& record) {
    const int32_t kind = g_GameMain->m_GameKind;
    const int32_t edition = g_GameMain->m_EditionId;
    auto room = std::make_unique<ListBoxItem_Room>(kind);
    // The entry is built first because its seat array gives the limit for this game kind. A table
    // naming exactly that many seats is accepted, one more is refused.
    if (record.maxPlayers > room->seats.size()) {
        engine::log("OP_SC_LOBBY_ADD_ROOM: room %u has %u seats, the game %d seats; dropped",
                    record.roomId, static_cast<unsigned>(record.maxPlayers),
                    static_cast<int>(room->seats.size()));
        return nullptr;
    }
    // The index is turned back into a stake and compared, so a lookup that settles on some other
    // stake is caught. For example, if 300 came back as the index of a 200 stake, 200 != 300 would
    // drop the record.
    const int stakeIndex = getStakeMoneyIndex(kind, record.stakeMoney, edition);
    if (getRoomStakeMoney(kind, stakeIndex, edition) != record.stakeMoney) {
        engine::log("OP_SC_LOBBY_ADD_ROOM: room %u has an unknown stake %lld; dropped",
                    record.roomId, static_cast<long long>(record.stakeMoney));
        return nullptr;
    }
    // A repeated id does not update the entry already listed. With 1999 rooms held one more is
    // taken; at 2000 the next is dropped.
    if (GetRoom(record.roomId) != nullptr || m_Rooms.size() >= kMaxRooms) {
        engine::log("OP_SC_LOBBY_ADD_ROOM: room %u already listed or the list is full; dropped",
                    record.roomId);
        return nullptr;
    }
    room->roomId = record.roomId;
    room->password = record.password;
    room->attribute = record.attribute;
    room->players = record.players;
    room->maxPlayers = record.maxPlayers;
    room->enterMoney = record.enterMoney;
    room->limitMoney = record.limitMoney;
    room->stakeMoney = record.stakeMoney;
    room->stakeIndex = stakeIndex;
    // Both the server's flag and the player's balance must allow entry. This is a snapshot taken
    // on arrival, which is why handlers that change a balance or seats call UpdateEnterState.
    room->enterable =
        record.enterable == 1 && balanceFitsStake(balance(), record.enterMoney, record.limitMoney);
    // Bounded by both arrays: surplus ids are ignored, and seats without an id keep the state they
    // were constructed with.
    for (size_t seat = 0; seat < record.seatUserIds.size() && seat < room->seats.size(); ++seat) {
        room->seats[seat].userId = record.seatUserIds[seat];
    }
    return room;
}

// Handles the records one by one, so a bad record is skipped and the rest of the message still
// takes effect.
void CLobby_Holdem::On_AddRoom(CPacket& packet) {
    engine::log("OP_SC_LOBBY_ADD_ROOM !");
    const std::optional<LobbyAddRoom> message = LobbyAddRoom::read(packet);
    if (!message) {
        return;
    }
    for (const LobbyRoomRecord& record : message->rooms) {
        std::unique_ptr<ListBoxItem_Room> room = entryFromRecord(record);
        if (!room) {
            continue;
        }
        // The entry is listed before its page is built, since pages find their table by room id.
        // The local pointer is empty after the move, hence m_Rooms.back() below. Entries are held
        // by pointer, so references to them survive growth of the vector.
        m_Rooms.push_back(std::move(room));
        if (isCashChannel()) {
            AddRoom(*m_Rooms.back());
        } else if (isSitAndGoChannel()) {
            addSnGInfo(*m_Rooms.back());
        }
    }
}

void CLobby_Holdem::On_DelRoom(CPacket& packet) {
    const std::optional<LobbyDelRoom> message = LobbyDelRoom::read(packet);
    if (!message) {
        return;
    }
    engine::log("OP_SC_LOBBY_DEL_ROOM");
    DeleteRoom(message->roomId);
}

void CLobby_Holdem::On_QuickJoinNoRoom(CPacket& packet) {
    if (!QuickJoinNoRoom::read(packet)) {
        return;
    }
    // Stake pages count from 1, with 0 meaning every stake, while the request takes an index from
    // 0. Page 3 therefore asks for stake 2, and pages 0 and 1 both ask for stake 0.
    const int32_t page = rememberedStakePage();
    // The quick join locked input; a make-room request the balance refuses sends nothing and
    // would leave it locked, so give it back first (a request that leaves locks it again).
    g_GameMain->SetInputEnable(true);
    g_GameMain->SendMakeRoom(page > 0 ? page - 1 : 0, "", "", 9);
}

// Writes the seats sent for one table into its entry, recounts the players, re-evaluates whether
// the player may enter and only then redraws, so the page is drawn from finished data. Scheduled
// tournament channels have no such entry and ignore the message.
void CLobby_Holdem::On_RoomDetail(CPacket& packet) {
    const std::optional<RoomDetail> detail = RoomDetail::read(packet);
    if (!detail || (!isCashChannel() && !isSitAndGoChannel())) {
        return;
    }
    // A sit-and-go level has one entry: the seats of its current table land on it, whatever
    // table id they carry.
    ListBoxItem_Room* room =
        isSitAndGoChannel() ? GetSnGRoom(detail->sitAndGoStakeIndex) : GetRoom(detail->roomId);
    if (room == nullptr) {
        return;
    }
    if (isSitAndGoChannel()) {
        // Room ids must stay unique because GetRoom looks entries up by them. If one level already
        // holds table 7, a detail for another level carrying id 7 is dropped before any seat
        // changes.
        if (ListBoxItem_Room* other = GetRoom(detail->roomId); other != nullptr && other != room) {
            return;  // that id belongs to another level's table
        }
        room->roomId = detail->roomId;
    }
    const size_t seats = static_cast<size_t>(room->usableSeats());
    // This only logs; the loop bound below does the cutting. With 9 seats sent for 6 usable ones,
    // seats 0 to 5 are written and three are ignored.
    if (detail->seats.size() > seats) {
        engine::log("OP_SC_ROOM_DETAIL: room %u sent %zu seats for %zu; the extra ones dropped",
                    room->roomId, detail->seats.size(), seats);
    }
    uint16_t players = 0;
    for (size_t seat = 0; seat < detail->seats.size() && seat < seats; ++seat) {
        const RoomDetailSeat& record = detail->seats[seat];
        ListBoxItem_UserInfo& user = room->seats[seat];
        // Must run before the id is overwritten, as it compares old with new to notice a player
        // leaving. Only the avatar is reset; the old nickname and money stay in the entry, so a
        // user id of 0 is what marks the seat empty.
        if (record.userId == 0 && user.userId != 0) {
            user.avatarKind = -1;
            user.avatarIndex = -1;
        }
        user.userId = record.userId;
        if (record.userId != 0) {
            user.nickname = record.nickname;
            user.money = record.money;
            user.avatarKind = record.avatarKind;
            user.avatarIndex = record.avatarIndex;
            ++players;
        }
    }
    room->players = players;
    room->UpdateEnterState(balance());
    // Sit-and-go pages are found by stake level, since the table id of a level can change; cash
    // pages are found by room id.
    if (isSitAndGoChannel()) {
        updatedSnGInfo(room->stakeIndex);
    } else {
        Refresh_PageView(room->roomId);
    }
}

// Only a refill addressed to this player counts; the same message about another user is ignored.
void CLobby_Holdem::On_FreeRefill(CPacket& packet) {
    const std::optional<RoomUserMoney> refill = RoomUserMoney::read(packet);
    if (!refill || refill->userId != g_GameMain->My_Infomation.userId) {
        return;
    }
    g_GameMain->My_Infomation.silver = refill->money;
    char text[160];
    // Granted less used, as the server counts them (wrapping is its business, not a crash).
    const int64_t left = static_cast<int64_t>(refill->unused1) - refill->unused2;
    // The 64-bit difference is narrowed because %d takes an int. Cyrillic letters use two bytes in
    // UTF-8, so even with an 11-character number the text needs about 71 bytes of the 160.
    std::snprintf(text, sizeof text, kFreeRefillFormat, static_cast<int>(left));
    g_GameMain->GameMessageBox(text, 0, 0, 1, nullptr);
    m_Money->setString(toStringWithComma(refill->money));
    UpdateEnterState();
}

// A zero result carries the new balance; any other leaves the stored money alone. Both paths
// enable input again, so a refused request cannot leave the screen locked.
void CLobby_Holdem::On_UserMoney(CPacket& packet) {
    const std::optional<UserMoney> reply = UserMoney::read(packet);
    if (!reply) {
        return;
    }
    if (reply->result == 0) {
        g_GameMain->My_Infomation.money = reply->money;
        if (g_GameMain->m_Channel != kChannelSilver) {  // money: the cash and tournament channels
            m_Money->setString(toStringWithComma(reply->money));
        }
        // The shop and the rooms' enter states are refreshed after the record holds the new
        // amount.
        g_GameMain->SetShopMoney();
        g_GameMain->SetInputEnable(true);
        UpdateEnterState();
        return;
    }
    if (reply->result == kUserMoneyMaintenance) {
        g_GameMain->GameMessageBox(kMaintenanceText, 0, kGuiEventEndApp, kGuiEventNoCancel,
                                   nullptr);
    }
    g_GameMain->SetInputEnable(true);
}

// The reply brings both resulting balances, not the amount moved, so they replace the stored ones
// and handling the same reply twice changes nothing more. Afterwards the safe popup and its
// backdrop are hidden and the tables are checked against the new balance.
void CLobby_Holdem::On_SafeInOut(CPacket& packet) {
    const std::optional<SafeInOutReply> reply = SafeInOutReply::read(packet);
    if (!reply) {
        return;
    }
    engine::log("OP_SC_SAFE_IN_OUT");
    g_GameMain->My_Infomation.money = reply->money;
    g_GameMain->My_Infomation.safeMoney = reply->safeBalance;
    // The safe moves money: in the silver channel the balance shown stays the silver.
    showBalance();
    showSafeBalance();
    g_GameMain->SetInputEnable(true);
    m_PopupBG->setVisible(false);
    g_GameMain->setVisible_UI(popup::kSafe, false);
    UpdateEnterState();
}

// The amount is recorded in every channel but drawn only in the silver one, because elsewhere
// m_Money shows money.
void CLobby_Holdem::On_Silver(CPacket& packet) {
    const std::optional<SilverReply> reply = SilverReply::read(packet);
    if (!reply) {
        return;
    }
    g_GameMain->My_Infomation.silver = reply->amount;
    if (g_GameMain->m_Channel == kChannelSilver) {
        m_Money->setString(toStringWithComma(reply->amount));
    }
}

void CLobby_Holdem::On_Premium(CPacket& packet) {
    const std::optional<PremiumReply> reply = PremiumReply::read(packet);
    if (!reply) {
        return;
    }
    // The record is set first because applyPremium takes no arguments and has to work from stored
    // state.
    g_GameMain->My_Infomation.premiumLevel = reply->level;
    g_GameMain->My_Infomation.premiumValue = reply->secondsLeft;
    applyPremium();
}

// Kind 0 is a built-in picture chosen by avatarValue and is set directly on the widgets; kind 1 is
// a photo and goes through setUserProfileImage at the end. The player's own picture and that of
// someone at the selected table take separate branches.
void CLobby_Holdem::On_ProfilePhoto(CPacket& packet) {
    const std::optional<ProfilePhoto> photo = ProfilePhoto::read(packet);
    if (!photo) {
        return;
    }
    CGameMain& main = *g_GameMain;
    // The sprite is created before anything is drawn, so the kind 1 step at the end can use it. A
    // message without picture bytes skips this and can still change a built-in avatar.
    if (!photo->picture.empty()) {
        main.createProfileSprite(photo->userId, photo->length, photo->picture.data());
    }
    if (photo->userId == main.My_Infomation.userId) {
        // The record keeps them in a byte each; other values mean no built-in picture.
        main.My_Infomation.avatarKind = static_cast<uint8_t>(photo->kind);
        main.My_Infomation.avatarIndex = static_cast<uint8_t>(photo->avatarValue);
        if (photo->kind == 0) {
            main.SetAvatarImage(m_Avatar.get(), photo->avatarValue);
            main.SetShopAvatarImage();
        }
    } else if (photo->kind == 0 && m_RoomPages->getCurrentPageIndex() > 0) {
        // Reached only while a page after page 0 is showing. The entry and its page are looked up
        // separately by id, and both must exist before a seat is touched.
        ListBoxItem_Room* room = GetRoom(m_SelectedRoomId);
        std::shared_ptr<engine::ui::Widget> page = GetPanelByRoomID(m_SelectedRoomId);
        if (room != nullptr && page) {
            for (int seat = 0; seat < room->usableSeats(); ++seat) {
                ListBoxItem_UserInfo& user = room->seats[static_cast<size_t>(seat)];
                if (user.userId != photo->userId) {
                    continue;
                }
                // The entry is updated even if no avatar widget is found below, so a later redraw
                // from it has the new picture.
                user.avatarKind = photo->kind;
                user.avatarIndex = photo->avatarValue;
                // Panels are found by draw tag, not seat number: seat 1 of a two-seat Big Two
                // table is drawn at tag 2, so using the seat index would pick the wrong panel.
                std::shared_ptr<engine::Node> panel =
                    page->findByPath("bg_room")->getChildByTag(drawTagOfSeat(*room, seat));
                if (auto avatar =
                        panel ? panel->findAs<engine::ui::ImageView>("avatar") : nullptr) {
                    main.SetAvatarImage(avatar.get(), photo->avatarValue);
                }
                // The first seat holding this user ends the search.
                break;
            }
        }
    }
    if (photo->kind == 1) {
        setUserProfileImage(photo->userId, nullptr, nullptr);
    }
}

void CLobby_Holdem::On_Cash(CPacket& packet) {
    const std::optional<CashReply> reply = CashReply::read(packet);
    if (!reply) {
        return;
    }
    g_GameMain->My_Infomation.cash = reply->amount;
    // The layout binds this text as optional, so it may be null; the stored amount and the shop
    // are updated either way.
    if (m_Cash) {
        m_Cash->setString(toStringWithComma(reply->amount));
    }
    g_GameMain->SetShopCash();
}
