#pragma once
// CMemberJoinDlg: popup 9, the sign-up form. The player types an ID, a nickname, the password
// twice and a phone number (edition 0 also a sponsor and two optional contact fields), has the
// server check the ID, the nickname and the sponsor, then submits. Every rule is tested here
// before anything is sent; each complaint is a toast. The check answers come back through the
// main controller's check-result callback, the sign-up result through the main controller.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/widgets/text_field.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CMemberJoinDlg : public CPopupDialog {
    std::shared_ptr<engine::ui::TextField> m_EditID;
    std::shared_ptr<engine::ui::TextField> m_EditNick;
    std::shared_ptr<engine::ui::TextField> m_EditPWD;
    std::shared_ptr<engine::ui::TextField> m_EditPWDRe;
    std::shared_ptr<engine::ui::TextField> m_EditPhone;
    std::shared_ptr<engine::ui::TextField> m_EditSponsor;
    std::shared_ptr<engine::ui::TextField> m_EditWechatID;
    std::shared_ptr<engine::ui::TextField> m_EditEmail;

    void On_CheckID();
    void On_CheckNick();
    void On_CheckSponsor();
    void On_Cancel();
    void On_Join();

public:
    // Every widget is optional: one missing from the layout is skipped at run time (the
    // layouts we ship have all of them).
    static constexpr auto kLayout =
        layout("UI/MemberJoin/Node_Join.csb", optional(&CMemberJoinDlg::m_EditID, "edit_ID"),
               optional(&CMemberJoinDlg::m_EditNick, "edit_Nick"),
               optional(&CMemberJoinDlg::m_EditPWD, "edit_PWD"),
               optional(&CMemberJoinDlg::m_EditPWDRe, "edit_PWD_Re"),
               optional(&CMemberJoinDlg::m_EditPhone, "edit_Phone"),
               optionalButton("check_ID", &CMemberJoinDlg::On_CheckID),
               optionalButton("check_Nick", &CMemberJoinDlg::On_CheckNick),
               optionalButton("join_cancel", &CMemberJoinDlg::On_Cancel),
               optionalButton("join_ok", &CMemberJoinDlg::On_Join));
    // Edition 0 also asks for a sponsor, a WeChat ID and an e-mail address.
    static constexpr auto kSponsorLayout = layout(
        "UI/MemberJoin/Node_Join_Sponsor.csb", optional(&CMemberJoinDlg::m_EditID, "edit_ID"),
        optional(&CMemberJoinDlg::m_EditNick, "edit_Nick"),
        optional(&CMemberJoinDlg::m_EditPWD, "edit_PWD"),
        optional(&CMemberJoinDlg::m_EditPWDRe, "edit_PWD_Re"),
        optional(&CMemberJoinDlg::m_EditPhone, "edit_Phone"),
        optional(&CMemberJoinDlg::m_EditSponsor, "edit_Sponsor"),
        optional(&CMemberJoinDlg::m_EditWechatID, "edit_Wechat_ID"),
        optional(&CMemberJoinDlg::m_EditEmail, "edit_Email"),
        optionalButton("check_ID", &CMemberJoinDlg::On_CheckID),
        optionalButton("check_Nick", &CMemberJoinDlg::On_CheckNick),
        optionalButton("check_Sponsor", &CMemberJoinDlg::On_CheckSponsor),
        optionalButton("join_cancel", &CMemberJoinDlg::On_Cancel),
        optionalButton("join_ok", &CMemberJoinDlg::On_Join));

    const char* typeName() const override { return "CMemberJoinDlg"; }

    const std::string& confirmedId() const { return m_ConfirmedID; }
    const std::string& confirmedNickname() const { return m_ConfirmedNick; }
    const std::string& confirmedSponsor() const { return m_ConfirmedSponsor; }

protected:
    // False without the edition's layout file.
    bool buildLayout() override;
    void onLayoutBound() override;
    // Showing the form forgets the confirmed ID and empties the ID, nickname, password and
    // phone fields; the confirmed nickname and sponsor stay.
    void onShown() override;

private:
    // The server's answers to the three checks (result byte as it arrived).
    void On_IDResult(uint8_t result);
    void On_NickResult(uint8_t result);
    void On_SponsorResult(uint8_t result);
    // Installs `handler` as the main controller's check-result callback; it finds nothing to do
    // once this dialog is gone.
    void expectCheckResult(void (CMemberJoinDlg::*handler)(uint8_t));

    std::string fieldText(const std::shared_ptr<engine::ui::TextField>& field) const;

    bool m_SponsorLayout = false;
    std::string m_ConfirmedID;
    std::string m_ConfirmedNick;
    std::string m_ConfirmedSponsor;
};
