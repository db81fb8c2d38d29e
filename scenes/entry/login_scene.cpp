/*
 * Binds the background layout, then has the main controller open the login popup; without a
 * controller only the background appears.
 */
#include "scenes/entry/login_scene.h"

#include "app/game_main.h"
#include "ui/popup_ids.h"

bool CLogInScene::init() {
    if (!CUI_Base::init()) {
        return false;
    }
    if (!attachBoundLayout(*this, *this, kLayout).root) {
        return false;
    }
    scheduleUpdate();
    if (g_GameMain != nullptr) {
        g_GameMain->setVisible_UI(popup::kLogIn, true);
        // Input may still be locked by an earlier logon press.
        g_GameMain->SetInputEnable(true);
    }
    return true;
}
