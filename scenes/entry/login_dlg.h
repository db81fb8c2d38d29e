#pragma once
// CLogInDlg: popup 0, the login form: an ID field, a password field and the buttons login,
// sign-up and exit. A filled form saves the login (the password in protected storage) and sends
// the logon; the main controller takes it from there. Social login is not offered: its two
// buttons stay hidden.

#include <array>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/widgets/widget.h"
#include "ui/layout_widgets.h"
#include "ui/popup_dialog.h"

namespace engine::ui {
class TextField;
}

class CLogInDlg : public CPopupDialog {
public:
    static constexpr const char* kLayoutFile = "UI/LogIn/Node_LogIn.csb";
    static constexpr std::array<LayoutWidget, 7> kLayoutWidgets = {{
        {"edit_ID", "TextField"},
        {"edit_PWD", "TextField"},
        {"login", "Button"},
        {"join", "Button"},
        {"exit", "Button"},
        {"login_google", "Button"},
        {"login_facebook", "Button"},
    }};

    const char* typeName() const override { return "CLogInDlg"; }
    // False without the layout file.
    bool init() override;
    // Showing the form empties both fields.
    void setVisible(bool visible) override;

    // The same pair as CLogIn.
    void ConnectServer();
    void ConnectServer(const std::string& id, const std::string& password);

private:
    void On_TouchEvent(engine::Node* sender, engine::ui::TouchEventType type);
    void On_LogIn();

    std::shared_ptr<engine::Node> m_Root;
    std::shared_ptr<engine::ui::TextField> m_EditID;
    std::shared_ptr<engine::ui::TextField> m_EditPWD;
};
