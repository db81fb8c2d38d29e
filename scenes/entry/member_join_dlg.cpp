/*
 * Runs the sign-up form as two stages. The check buttons test a field locally, install a result
 * handler in the main controller and send a request; the answer stores the field's text as
 * confirmed or clears the earlier confirmation. The join button then gathers the typed and
 * confirmed values, lets the member_join rules look for a complaint and sends the request only
 * when they find none. A confirmation is therefore a copy of the text, and editing the field
 * afterwards makes the two differ until a new check.
 */
#include "scenes/entry/member_join_dlg.h"

#include "app/game_main.h"
#include "app/text/message_catalogue.h"
#include "host/host_calls.h"
#include "net/messages/account_messages.h"
#include "net/network_manager.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "scenes/entry/member_join_rules.h"

namespace {

// The edition whose sign-up asks for a sponsor.
constexpr int kSponsorEdition = 0;

void toastEntry(int entry) {
    makeToastByJNI(std::string(shownMessage(entry)));
}

// Callers must have tested g_GameMain first. The lock keeps a second press from sending another
// request while this one is open; the dialog never unlocks input itself, so that has to come from
// outside.
void sendWithInputLocked(CPacket& packet) {
    g_GameMain->SendPacket(packet);
    g_GameMain->SetInputEnable(false);
}

}  // namespace

bool CMemberJoinDlg::buildLayout() {
    if (g_GameMain == nullptr) {
        return false;
    }
    // Set before attaching, because On_Join later uses the same flag to decide whether the sponsor
    // fields count.
    m_SponsorLayout = g_GameMain->m_EditionId == kSponsorEdition;
    return m_SponsorLayout ? attachLayout(*this, kSponsorLayout) : attachLayout(*this, kLayout);
}

void CMemberJoinDlg::onLayoutBound() {
    for (const auto& secret : {m_EditPWD, m_EditPWDRe}) {
        // The fields are bound as optional, so either pointer can be null.
        if (secret) {
            secret->setPasswordEnabled(true);
        }
    }
}

void CMemberJoinDlg::onShown() {
    // A reopened form needs a new ID check even when the same ID is typed again.
    m_ConfirmedID.clear();
    for (const auto& field : {m_EditID, m_EditNick, m_EditPWD, m_EditPWDRe, m_EditPhone}) {
        if (field) {
            field->setString("");
        }
    }
}

// A field absent from the layout reads as empty text, so a check on it stops at the empty test and
// sends nothing.
std::string CMemberJoinDlg::fieldText(const std::shared_ptr<engine::ui::TextField>& field) const {
    return field ? field->getString() : std::string();
}

void CMemberJoinDlg::On_Cancel() {
    setVisible(false);
}

void CMemberJoinDlg::expectCheckResult(void (CMemberJoinDlg::*handler)(uint8_t)) {
    // The callback can outlive the dialog, so it holds a weak reference; a strong one would keep
    // the closed form alive. All three checks share this one slot, and installing a handler
    // replaces the previous one.
    std::weak_ptr<engine::Node> weak = weak_from_this();
    g_GameMain->m_CheckResultCallback = [weak, handler](uint8_t result) {
        if (auto self = std::static_pointer_cast<CMemberJoinDlg>(weak.lock())) {
            ((*self).*handler)(result);
        }
    };
}

void CMemberJoinDlg::On_CheckID() {
    if (g_GameMain == nullptr) {
        return;
    }
    const std::string id = fieldText(m_EditID);
    if (id.empty()) {
        return;
    }
    if (std::optional<int> complaint = member_join::idCheckComplaint(id)) {
        toastEntry(*complaint);
        return;
    }
    // Installed before the request goes out, so the answer cannot arrive while another check's
    // handler is still in place.
    expectCheckResult(&CMemberJoinDlg::On_IDResult);
    CPacket packet = MemberIdCheckRequest{id}.packet();
    sendWithInputLocked(packet);
}

void CMemberJoinDlg::On_CheckNick() {
    if (g_GameMain == nullptr) {
        return;
    }
    const std::string nickname = fieldText(m_EditNick);
    if (nickname.empty()) {
        return;
    }
    if (std::optional<int> complaint = member_join::nicknameCheckComplaint(nickname)) {
        toastEntry(*complaint);
        return;
    }
    expectCheckResult(&CMemberJoinDlg::On_NickResult);
    CPacket packet = NicknameCheckRequest{nickname}.packet();
    sendWithInputLocked(packet);
}

void CMemberJoinDlg::On_CheckSponsor() {
    if (g_GameMain == nullptr) {
        return;
    }
    const std::string sponsor = fieldText(m_EditSponsor);
    if (sponsor.empty()) {
        return;
    }
    expectCheckResult(&CMemberJoinDlg::On_SponsorResult);
    CPacket packet = SponsorCheckRequest{sponsor}.packet();
    sendWithInputLocked(packet);
}

// Not 0: the ID is free.
void CMemberJoinDlg::On_IDResult(uint8_t result) {
    if (result != 0) {
        m_ConfirmedID = fieldText(m_EditID);
        makeToastByJNI(m_ConfirmedID + std::string(shownMessage(kMsgNameAvailable)));
    } else {
        // A refusal also drops an older confirmation: after "player01" was confirmed and
        // "player02" is refused, typing "player01" again needs another check.
        m_ConfirmedID.clear();
        toastEntry(kMsgIdTaken);
    }
}

// Not 0: the nickname is free.
void CMemberJoinDlg::On_NickResult(uint8_t result) {
    if (result != 0) {
        m_ConfirmedNick = fieldText(m_EditNick);
        makeToastByJNI(m_ConfirmedNick + std::string(shownMessage(kMsgNameAvailable)));
    } else {
        m_ConfirmedNick.clear();
        toastEntry(kMsgNicknameTaken);
    }
}

// 0: the sponsor was found (the other way round from the ID and nickname answers).
void CMemberJoinDlg::On_SponsorResult(uint8_t result) {
    if (result == 0) {
        m_ConfirmedSponsor = fieldText(m_EditSponsor);
        makeToastByJNI("Success");
    } else {
        m_ConfirmedSponsor.clear();
        makeToastByJNI("Find Fail");
    }
}

void CMemberJoinDlg::On_Join() {
    if (g_GameMain == nullptr || !CNetworkManager::GetInstance()->IsConnecting()) {
        return;
    }
    member_join::JoinForm form;
    form.id = fieldText(m_EditID);
    form.nickname = fieldText(m_EditNick);
    form.password = fieldText(m_EditPWD);
    form.passwordAgain = fieldText(m_EditPWDRe);
    form.phone = fieldText(m_EditPhone);
    form.confirmedId = m_ConfirmedID;
    form.confirmedNickname = m_ConfirmedNick;
    if (!member_join::hasRequiredFields(form)) {
        return;
    }
    // Once this passes, the confirmed ID and nickname equal the typed ones, so the request below
    // can take the confirmed copies.
    if (std::optional<int> complaint = member_join::joinComplaint(form)) {
        toastEntry(*complaint);
        return;
    }

    // Both stay empty with the plain layout, which has no such fields.
    std::string wechatId;
    std::string email;
    if (m_SponsorLayout) {
        const std::string sponsor = fieldText(m_EditSponsor);
        if (sponsor.empty()) {
            return;
        }
        // The confirmation must match the present text: with "anna" confirmed and "anne" typed,
        // the player is told to check again.
        if (m_ConfirmedSponsor.empty() || m_ConfirmedSponsor != sponsor) {
            makeToastByJNI("Sponsor Check Please");
            return;
        }
        // The contact fields are optional and go out as typed, even when empty.
        wechatId = fieldText(m_EditWechatID);
        email = fieldText(m_EditEmail);
    }

    // The sponsor group goes out only once a sponsor has been confirmed.
    CPacket packet = MemberJoinRequest{.loginId = m_ConfirmedID,
                                       .nickname = m_ConfirmedNick,
                                       .password = form.password,
                                       .phone = form.phone,
                                       .hasSponsor = !m_ConfirmedSponsor.empty(),
                                       .sponsor = m_ConfirmedSponsor,
                                       .wechatId = wechatId,
                                       .email = email}
                         .packet();
    sendWithInputLocked(packet);
}
