#include "scenes/entry/login_dlg.h"

#include "app/game_main.h"
#include "app/saved_login.h"
#include "scenes/entry/login.h"
#include "ui/popup_ids.h"

void CLogInDlg::onLayoutBound() {
    m_EditPWD->setPasswordEnabled(true);
    // Social login is not offered.
    for (const auto& social : {m_Google, m_Facebook}) {
        if (social) {
            social->setVisible(false);
        }
    }
}

void CLogInDlg::onShown() {
    if (m_EditID) {
        m_EditID->setString("");
    }
    if (m_EditPWD) {
        m_EditPWD->setString("");
    }
}

void CLogInDlg::ConnectServer() {
    CLogIn().ConnectServer();
}

void CLogInDlg::ConnectServer(const std::string& id, const std::string& password) {
    CLogIn().ConnectServer(id, password);
}

void CLogInDlg::On_Exit() {
    if (g_GameMain != nullptr) {
        g_GameMain->setVisible_UI(popup::kExitGame, true);
    }
}

void CLogInDlg::On_Join() {
    if (g_GameMain != nullptr) {
        g_GameMain->setVisible_UI(popup::kMemberJoin, true);
    }
}

void CLogInDlg::On_LogIn() {
    if (g_GameMain == nullptr) {
        return;
    }
    const std::string id = m_EditID->getString();
    const std::string password = m_EditPWD->getString();
    if (id.empty() || password.empty()) {
        return;
    }
    // Saved before the result is known; a later successful form logon replaces it.
    saveLogin(id, password);
    // The first press locks input, so a second quick press sends nothing.
    g_GameMain->SetInputEnable(false);
    // The typed values, not a read-back: the logon works even without protected storage.
    sendLogOn(id, password);
}
