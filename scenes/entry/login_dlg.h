#pragma once
// CLogInDlg: popup 0, the login form: an ID field, a password field and the buttons login,
// sign-up and exit. A filled form saves the login (the password in protected storage) and sends
// the logon; the main controller takes it from there. Social login is not offered: its two
// buttons stay hidden.

#include <memory>
#include <string>

#include "engine/widgets/button.h"
#include "engine/widgets/text_field.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CLogInDlg : public CPopupDialog {
    std::shared_ptr<engine::ui::TextField> m_EditID;
    std::shared_ptr<engine::ui::TextField> m_EditPWD;
    std::shared_ptr<engine::ui::Button> m_Google;
    std::shared_ptr<engine::ui::Button> m_Facebook;

    void On_LogIn();
    void On_Join();
    void On_Exit();

public:
    static constexpr auto kLayout =
        layout("UI/LogIn/Node_LogIn.csb", required(&CLogInDlg::m_EditID, "edit_ID"),
               required(&CLogInDlg::m_EditPWD, "edit_PWD"), button("login", &CLogInDlg::On_LogIn),
               button("join", &CLogInDlg::On_Join), button("exit", &CLogInDlg::On_Exit),
               optional(&CLogInDlg::m_Google, "login_google"),
               optional(&CLogInDlg::m_Facebook, "login_facebook"));

    const char* typeName() const override { return "CLogInDlg"; }

    // The same pair as CLogIn.
    void ConnectServer();
    void ConnectServer(const std::string& id, const std::string& password);

protected:
    // False without the layout file, a field or one of the three buttons.
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onLayoutBound() override;
    // Showing the form empties both fields.
    void onShown() override;
};
