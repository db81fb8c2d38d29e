#include "ui/popup_factory.h"

#include <array>

#include "scenes/entry/login_dlg.h"
#include "scenes/entry/member_join_dlg.h"
#include "ui/game_message_box.h"
#include "ui/popup_ids.h"

namespace {

// Main thread only, like every popup.
std::array<PopupFactory, popup::kCount>& registry() {
    static std::array<PopupFactory, popup::kCount> factories;
    return factories;
}

}  // namespace

bool registerPopup(int id, PopupFactory factory) {
    if (!popup::isValidId(id) || !factory) {
        return false;
    }
    registry()[id] = std::move(factory);
    return true;
}

void unregisterPopup(int id) {
    if (popup::isValidId(id)) {
        registry()[id] = nullptr;
    }
}

bool hasPopup(int id) {
    return popup::isValidId(id) && static_cast<bool>(registry()[id]);
}

std::shared_ptr<engine::Node> constructPopup(int id) {
    if (!hasPopup(id)) {
        return nullptr;
    }
    return registry()[id]();
}

void registerBuiltinPopups() {
    auto add = [](int id, PopupFactory factory) {
        if (!hasPopup(id)) {
            registerPopup(id, std::move(factory));
        }
    };
    // One line per dialog.
    add(popup::kLogIn, [] { return std::make_shared<CLogInDlg>(); });
    add(popup::kMemberJoin, [] { return std::make_shared<CMemberJoinDlg>(); });
    add(popup::kMessageBox, [] { return std::make_shared<CGameMessageBox>(); });
}

void clearPopupsForTesting() {
    registry().fill(nullptr);
}
