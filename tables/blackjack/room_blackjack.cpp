/*
 * Runs a table scene built with no seats, boss or book exit: binding its layout supplies the exit
 * button, and entering clears the chat and enables input.
 */
#include "tables/blackjack/room_blackjack.h"

#include "app/game_main.h"
#include "engine/base/log.h"
#include "rules/poker_voice.h"
#include "ui/chat_lines.h"
#include "ui/popup_ids.h"

CRoom_Blackjack::CRoom_Blackjack()
    : CTableScene(Rules{.seatCount = 0, .hasBoss = false, .hasBookExit = false}) {
    Make_PokerID_List();
}

bool CRoom_Blackjack::bindWidgets() {
    // Without a layout root the bind fails before any exit button is registered.
    if (!attachBoundLayout(*this, *this, kLayout).root) {
        return false;
    }
    setExitButton(m_Exit);
    return true;
}

void CRoom_Blackjack::onEnterTable() {
    if (g_GameMain != nullptr) {
        if (auto* chat = dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get())) {
            chat->clearChat();
        }
        g_GameMain->SetInputEnable(true);
    }
    engine::log("CRoom_Baccara::init true");
}
