/*
 * Matches two tip lists to the controller's game kind at each showing by switching their
 * visibility.
 */
#include "scenes/dialogs/game_tip.h"

#include "app/game_main.h"
#include "net/messages/game_kinds.h"

void CGameTip::onShown() {
    if (g_GameMain == nullptr) {
        return;
    }
    // Another game keeps whichever list was shown last.
    switch (g_GameMain->m_GameKind) {
        case kGameHoldem:
            // Both lists are set, because the other may still be visible from an earlier game.
            m_HoldemTips->setVisible(true);
            m_BigTwoTips->setVisible(false);
            break;
        case kGameBigTwo:
            m_HoldemTips->setVisible(false);
            m_BigTwoTips->setVisible(true);
            break;
        default:
            break;
    }
}

void CGameTip::On_TouchEvent_Close() {
    setVisible(false);
    notifyScreenClosed();
}
