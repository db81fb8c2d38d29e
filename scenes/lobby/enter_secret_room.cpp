/*
 * Collects the password of a locked table and turns it into a join request for the room id stored
 * by setRoom.
 */
#include "scenes/lobby/enter_secret_room.h"

#include <string>

#include "app/game_main.h"
#include "net/messages/lobby_messages.h"

void CEnterSecretRoom::onLayoutBound() {
    m_InputPassword->setPasswordEnabled(true);
}

void CEnterSecretRoom::onShown() {
    if (m_InputPassword) {
        m_InputPassword->setString("");
    }
}

void CEnterSecretRoom::On_TouchEvent_Cancel() {
    setVisible(false);
    notifyScreenClosed();
}

void CEnterSecretRoom::On_TouchEvent_EnterRoom() {
    const std::string typed = m_InputPassword->getString();
    // Any of these leaves the dialog open and input enabled; room id 0 means no table was set.
    if (typed.empty() || g_GameMain == nullptr || m_RoomId == 0) {
        return;
    }
    g_GameMain->SendPacket(
        JoinRoomRequest{.roomId = m_RoomId, .hasPassword = true, .password = typed});
    setVisible(false);
    g_GameMain->SetInputEnable(false);
}
