/*
 * Gives the popup registry a factory for each of three ids rather than a finished dialog; every
 * factory call makes a new object, and hasPopup() is asked first, so a repeated call adds nothing.
 */
#include "app/builtin_popups.h"

#include <memory>
#include <utility>

#include "scenes/entry/login_dlg.h"
#include "scenes/entry/member_join_dlg.h"
#include "ui/game_message_box.h"
#include "ui/popup_factory.h"
#include "ui/popup_ids.h"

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
