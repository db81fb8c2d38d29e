/*
 * Turns a typed character into a button name, looks that button up in the top dialog and presses
 * it, giving false as soon as a step finds nothing to press.
 */
#include "app/startup/typed_digits.h"

#include <memory>
#include <string>

#include "app/game_main.h"
#include "app/startup/back_key.h"
#include "engine/widgets/button.h"
#include "ui/ui_manager.h"

namespace {

// '7' gives "number_7"; a character without a key gives an empty name, which handleTypedKey
// rejects before it looks for a dialog.
std::string keyName(char key) {
    if (key == '\b') {
        return "backspace";
    }
    if (key >= '0' && key <= '9') {
        return std::string("number_") + key;
    }
    return {};
}

}  // namespace

bool handleTypedKey(CUI_Manager* manager, char key) {
    const std::string name = keyName(key);
    if (manager == nullptr || name.empty()) {
        return false;
    }
    const int id = topDialogId(*manager);
    if (id < 0) {
        return false;
    }
    const std::shared_ptr<engine::Node> dialog = manager->GetUI_Ptr(id);
    auto button = dialog ? dialog->findAs<engine::ui::Button>(name) : nullptr;
    if (!button || !button->isVisible()) {
        return false;
    }
    return pressLikeATouch(*button);
}

bool handleTypedKey(char key) {
    return handleTypedKey(g_GameMain != nullptr ? g_GameMain->GetUI_Manager() : nullptr, key);
}
