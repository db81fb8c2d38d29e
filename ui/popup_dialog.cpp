#include "ui/popup_dialog.h"

#include "app/game_main.h"

void CPopupDialog::notifyScreenClosed() {
    if (g_GameMain == nullptr) {
        return;
    }
    if (CUI_Base* screen = g_GameMain->GetCurrentScene()) {
        screen->closed_UI();
    }
}
