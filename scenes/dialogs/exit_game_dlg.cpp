#include "scenes/dialogs/exit_game_dlg.h"

#include "app/game_main.h"
#include "app/saved_login.h"
#include "app/scene_ids.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "net/messages/lobby_messages.h"
#include "ui/popup_ids.h"

namespace {

constexpr size_t kFlagChannelFirstEntry = 2;
constexpr size_t kFlagLobbyFirstEntry = 3;

}  // namespace

void CExitGameDlg::onShown() {
    if (g_GameMain != nullptr) {
        g_GameMain->SetInputEnable(true);
    }
}

void CExitGameDlg::On_TouchEvent_Close() {
    setVisible(false);
}

void CExitGameDlg::On_TouchEvent_Exit() {
    engine::log("ExitGame: the player ends the application");
    engine::Director::instance().end();
}

void CExitGameDlg::On_TouchEvent_Logout() {
    forgetSavedLogin();
    if (g_GameMain == nullptr) {
        setVisible(false);
        return;
    }
    CGameMain& main = *g_GameMain;
    // The next logon types its own; the old password has no reason to stay in memory.
    main.m_LoginID.clear();
    main.m_LoginPassword.clear();
    main.m_Flags[kFlagChannelFirstEntry] = 1;
    main.m_Flags[kFlagLobbyFirstEntry] = 1;
    // The scene switch hides every popup, this one too, but not the chat box, which belongs to
    // the lobby and the tables and has no place on the login screen.
    if (const auto chat = main.GetUI_Ptr(popup::kChatBox)) {
        chat->setVisible(false);
    }
    main.setNextScene(kSceneLogin);
    // Leaves the game the server has us in; the connection stays for the next logon.
    main.SendPacket(EnterChannelRequest{});
    main.SetInputEnable(false);
    engine::log("ExitGame: logged out, back to the login screen");
}
