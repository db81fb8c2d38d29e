// The replies that take the player to a table: the make-room reply, the join-room reply and
// the server's move to another room. Each ends by asking for the table screen of the game kind.

#include "net/messages/room_messages.h"

#include "app/game_main.h"
#include "app/global_message_texts.h"
#include "app/scene_ids.h"
#include "engine/base/log.h"
#include "net/messages/result_codes.h"

void CGameMain::switchToTable() {
    // Input stays disabled: the table screen gives it back once it has joined.
    const int32_t scene = roomSceneForGameKind(m_GameKind);
    if (scene == kSceneNone) {
        engine::log("switchToTable: no table for game kind %d", m_GameKind);
        return;
    }
    setNextScene(scene);
}

void CGameMain::On_MakeRoom(CPacket& packet) {
    const std::optional<MakeRoomReply> reply = MakeRoomReply::read(packet);
    if (!reply) {
        return;
    }
    // The maker sits in seat 0, whatever the result.
    m_Room.seatNumber = 0;
    if (reply->result != result::kOk) {
        SetInputEnable(true);
        return;
    }
    m_GameKind = reply->gameKind;
    m_Room.number = reply->roomNumber;
    switchToTable();
}

void CGameMain::On_JoinRoom(CPacket& packet) {
    std::optional<JoinRoomReply> reply = JoinRoomReply::read(packet);
    if (!reply) {
        return;
    }
    if (reply->result != result::kOk) {
        SetInputEnable(true);
        if (reply->result == result::kJoinSameIpInRoom) {
            showNotice(kTextSameIpInRoom, kGuiEventNone);
        } else if (reply->result == result::kJoinMasterAlreadyIn) {
            showNotice(kTextMasterAlreadyIn, kGuiEventNone);
        } else if (reply->result == result::kJoinWrongPassword) {
            showNotice(kTextWrongRoomPassword, kGuiEventNone);
        }
        return;
    }
    m_GameKind = reply->gameKind;
    m_Room = std::move(reply->room);
    switchToTable();
}

void CGameMain::On_MoveRoom(CPacket& packet) {
    std::optional<MoveRoomNotice> notice = MoveRoomNotice::read(packet);
    if (!notice) {
        return;
    }
    m_GameKind = notice->gameKind;
    m_Channel = notice->channel;
    m_Room = std::move(notice->room);
    switchToTable();
}
