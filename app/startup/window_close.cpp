/*
 * Chooses between showing the exit dialog and ending the director at once, by whether that popup
 * is registered and already visible.
 */
#include "app/startup/window_close.h"

#include "app/game_main.h"
#include "engine/core/director.h"
#include "ui/popup_factory.h"
#include "ui/popup_ids.h"
#include "ui/ui_manager.h"

WindowCloseResult handleWindowClose(CUI_Manager* manager) {
    const auto shown = manager != nullptr ? manager->GetUI_Ptr(popup::kExitGame) : nullptr;
    // An exit dialog that exists but is hidden does not count as shown, so closing asks again.
    if (manager == nullptr || !hasPopup(popup::kExitGame) || (shown && shown->isVisible())) {
        engine::Director::instance().end();
        return WindowCloseResult::Ended;
    }
    manager->setDialogVisible(popup::kExitGame, true);
    return WindowCloseResult::OpenedExitDialog;
}

WindowCloseResult handleWindowClose() {
    return handleWindowClose(g_GameMain != nullptr ? g_GameMain->GetUI_Manager() : nullptr);
}
