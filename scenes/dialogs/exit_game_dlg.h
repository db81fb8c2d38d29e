#pragma once
// CExitGameDlg: popup 1, the exit confirmation. The login screen's EXIT, the channel's and the
// lobby's exit buttons, the window's close button and Esc with no dialog open all lead here.
// It ends the application, or logs out: the saved login is forgotten and the player goes back
// to the login screen on the same connection, ready to log on again.

#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CExitGameDlg : public CPopupDialog {
public:
    const char* typeName() const override { return "CExitGameDlg"; }

    void On_TouchEvent_Close();
    void On_TouchEvent_Exit();
    void On_TouchEvent_Logout();

    static constexpr auto kLayout =
        layout("UI/ExitGame/Node_ExitGame.csb",
               button("bg/exit_close", &CExitGameDlg::On_TouchEvent_Close),
               button("bg/exit_cancel", &CExitGameDlg::On_TouchEvent_Close),
               button("bg/exit_ok", &CExitGameDlg::On_TouchEvent_Exit),
               button("bg/logout", &CExitGameDlg::On_TouchEvent_Logout));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    // The dialog may open while a request holds input (the window's close can come at any
    // time); its buttons must still answer.
    void onShown() override;
};
