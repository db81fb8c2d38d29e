#include "scenes/entry/login_dlg.h"

#include "app/game_main.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text_field.h"
#include "scenes/entry/login.h"
#include "scenes/entry/saved_login.h"
#include "ui/layout_file.h"
#include "ui/popup_ids.h"

namespace {

constexpr const char* kButtons[] = {"login", "join", "exit", "login_google", "login_facebook"};
constexpr const char* kSocialButtons[] = {"login_google", "login_facebook"};

}  // namespace

bool CLogInDlg::init() {
    if (!CPopupDialog::init()) {
        return false;
    }
    engine::LoadedLayout layout = attachLayoutFile(*this, kLayoutFile);
    m_Root = layout.root;
    if (!m_Root) {
        return false;
    }

    m_EditID = lookUpWidget<engine::ui::TextField>(*m_Root, kLayoutFile, "edit_ID");
    m_EditPWD = lookUpWidget<engine::ui::TextField>(*m_Root, kLayoutFile, "edit_PWD");
    if (m_EditPWD) {
        m_EditPWD->setPasswordEnabled(true);
    }
    for (const char* name : kButtons) {
        if (auto button = lookUpWidget<engine::ui::Button>(*m_Root, kLayoutFile, name)) {
            button->addTouchEventListener(
                [this](engine::Node* sender, engine::ui::TouchEventType type) {
                    On_TouchEvent(sender, type);
                });
        }
    }
    // Social login is not offered.
    for (const char* name : kSocialButtons) {
        if (auto button = m_Root->findByPath(name)) {
            button->setVisible(false);
        }
    }
    return true;
}

void CLogInDlg::setVisible(bool visible) {
    CPopupDialog::setVisible(visible);
    if (!visible) {
        return;
    }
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

void CLogInDlg::On_TouchEvent(engine::Node* sender, engine::ui::TouchEventType type) {
    if (type != engine::ui::TouchEventType::ENDED || sender == nullptr || g_GameMain == nullptr) {
        return;
    }
    const std::string& name = sender->getName();
    if (name == "exit") {
        g_GameMain->setVisible_UI(popup::kExitGame, true);
    } else if (name == "login") {
        On_LogIn();
    } else if (name == "join") {
        g_GameMain->setVisible_UI(popup::kMemberJoin, true);
    }
    // "login_google" and "login_facebook" stay hidden: no social login.
}

void CLogInDlg::On_LogIn() {
    if (!m_EditID || !m_EditPWD) {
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
