#pragma once
// CMemberJoinDlg: popup 9, the sign-up form. The player types an ID, a nickname, the password
// twice and a phone number (edition 0 also a sponsor and two optional contact fields), has the
// server check the ID, the nickname and the sponsor, then submits. Every rule is tested here
// before anything is sent; each complaint is a toast. The check answers come back through the
// main controller's check-result callback, the sign-up result through the main controller.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/widgets/widget.h"
#include "ui/layout_widgets.h"
#include "ui/popup_dialog.h"

namespace engine::ui {
class TextField;
}

class CMemberJoinDlg : public CPopupDialog {
public:
    static constexpr const char* kLayoutFile = "UI/MemberJoin/Node_Join.csb";
    static constexpr const char* kSponsorLayoutFile = "UI/MemberJoin/Node_Join_Sponsor.csb";
    // A widget missing from the layout is skipped at run time; the layouts we ship have all.
    static constexpr std::array<LayoutWidget, 9> kLayoutWidgets = {{
        {"edit_ID", "TextField"},
        {"edit_Nick", "TextField"},
        {"edit_PWD", "TextField"},
        {"edit_PWD_Re", "TextField"},
        {"edit_Phone", "TextField"},
        {"check_ID", "Button"},
        {"check_Nick", "Button"},
        {"join_cancel", "Button"},
        {"join_ok", "Button"},
    }};
    static constexpr std::array<LayoutWidget, 13> kSponsorLayoutWidgets = {{
        {"edit_ID", "TextField"},
        {"edit_Nick", "TextField"},
        {"edit_PWD", "TextField"},
        {"edit_PWD_Re", "TextField"},
        {"edit_Phone", "TextField"},
        {"edit_Sponsor", "TextField"},
        {"edit_Wechat_ID", "TextField"},
        {"edit_Email", "TextField"},
        {"check_ID", "Button"},
        {"check_Nick", "Button"},
        {"check_Sponsor", "Button"},
        {"join_cancel", "Button"},
        {"join_ok", "Button"},
    }};

    const char* typeName() const override { return "CMemberJoinDlg"; }
    // False without the edition's layout file.
    bool init() override;
    // Showing the form forgets the confirmed ID and empties the ID, nickname, password and
    // phone fields; the confirmed nickname and sponsor stay.
    void setVisible(bool visible) override;

    const std::string& confirmedId() const { return m_ConfirmedID; }
    const std::string& confirmedNickname() const { return m_ConfirmedNick; }
    const std::string& confirmedSponsor() const { return m_ConfirmedSponsor; }

private:
    void On_TouchEvent(engine::Node* sender, engine::ui::TouchEventType type);
    void On_CheckID();
    void On_CheckNick();
    void On_CheckSponsor();
    void On_Join();
    // The server's answers to the three checks (result byte as it arrived).
    void On_IDResult(uint8_t result);
    void On_NickResult(uint8_t result);
    void On_SponsorResult(uint8_t result);
    // Installs `handler` as the main controller's check-result callback; it finds nothing to do
    // once this dialog is gone.
    void expectCheckResult(void (CMemberJoinDlg::*handler)(uint8_t));

    std::string fieldText(const std::shared_ptr<engine::ui::TextField>& field) const;

    std::shared_ptr<engine::Node> m_Root;
    bool m_SponsorLayout = false;
    std::shared_ptr<engine::ui::TextField> m_EditID;
    std::shared_ptr<engine::ui::TextField> m_EditNick;
    std::shared_ptr<engine::ui::TextField> m_EditPWD;
    std::shared_ptr<engine::ui::TextField> m_EditPWDRe;
    std::shared_ptr<engine::ui::TextField> m_EditPhone;
    std::shared_ptr<engine::ui::TextField> m_EditSponsor;
    std::shared_ptr<engine::ui::TextField> m_EditWechatID;
    std::shared_ptr<engine::ui::TextField> m_EditEmail;

    std::string m_ConfirmedID;
    std::string m_ConfirmedNick;
    std::string m_ConfirmedSponsor;
};
