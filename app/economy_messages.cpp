// The money side of the main controller's global messages: the mail (present) list and the
// acceptance of a present, the send-present and name-check results, the in-app purchase
// hand-shake with the host, the purchase and exchange results, the sign-up result, the
// deposit-request result and the jackpot table.

#include "net/messages/economy_messages.h"

#include <algorithm>

#include "app/game_main.h"
#include "app/global_message_texts.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/base/log.h"
#include "host/host_calls.h"
#include "net/messages/account_messages.h"
#include "net/messages/result_codes.h"
#include "ui/mail_list_view.h"
#include "ui/popup_ids.h"

namespace {

void toast(std::string_view text) {
    makeToastByJNI(std::string(text));
}

}  // namespace

void CGameMain::refreshMailBadge() {
    if ((m_CurSceneId == kSceneChannel || m_CurSceneId == kSceneLobby) && m_CurScene) {
        m_CurScene->Set_MailCount();
    }
}

void CGameMain::closeCurrentScreenPopup() {
    if (std::shared_ptr<CUI_Base> scene = m_CurScene) {
        scene->closed_UI();
    }
}

namespace {

// The mailbox when it has been made and is shown; never makes one.
CMailListView* shownMailBox(CGameMain& main) {
    std::shared_ptr<engine::Node> mailbox = main.GetUI_Ptr(popup::kMailBox);
    if (!mailbox || !mailbox->isVisible()) {
        return nullptr;
    }
    return dynamic_cast<CMailListView*>(mailbox.get());
}

}  // namespace

// A list cut inside a record keeps the records before it; the badge and the mailbox still
// follow what was kept.
void CGameMain::On_MailList(CPacket& packet) {
    std::optional<MailList> list = MailList::read(packet);
    if (!list) {
        return;
    }
    m_MailList.clear();
    for (MailRecord& mail : list->mails) {
        m_MailList.push_back(PRESENT_ITEM_INFO{.mailId = mail.mailId,
                                               .text = std::move(mail.text),
                                               .amount = mail.amount,
                                               .reserved = 0,
                                               .kind = mail.kind});
    }

    refreshMailBadge();
    if (!m_MailList.empty()) {
        if (CMailListView* mailbox = shownMailBox(*this)) {
            mailbox->initList();
        }
    }
    engine::log("OP_SC_MAIL_LIST");
}

void CGameMain::On_AcceptPresent(CPacket& packet) {
    const std::optional<AcceptPresentReply> reply = AcceptPresentReply::read(packet);
    if (!reply) {
        return;
    }
    const int32_t mailId = reply->mailId;
    if (reply->result != result::kOk) {
        toast(kTextReceiveFailed);
    } else {
        auto found =
            std::find_if(m_MailList.begin(), m_MailList.end(),
                         [mailId](const PRESENT_ITEM_INFO& item) { return item.mailId == mailId; });
        if (found != m_MailList.end()) {
            m_MailList.erase(found);
        }
        refreshMailBadge();
        if (CMailListView* mailbox = shownMailBox(*this)) {
            mailbox->DeletePostList(mailId);
        }
    }
    SetInputEnable(true);
}

void CGameMain::On_SendPresent(CPacket& packet) {
    const std::optional<SendPresentReply> reply = SendPresentReply::read(packet);
    if (!reply) {
        return;
    }
    const uint8_t result = reply->result;
    if (result == result::kOk) {
        toast(shownMessage(kMsgPresentSent));
    } else if (result == result::kPresentUserNotFound) {
        toast(shownMessage(kMsgUserNotFound));
    } else {
        toast(shownMessage(kMsgPresentFailed));
    }
    // The present dialog hid itself when it sent; a refusal must lift the screen's backdrop
    // too, or nothing would be left to close it.
    closeCurrentScreenPopup();
    SetInputEnable(true);
}

// OP_SC_PRESENT_NICK_CHECK and OP_SC_MEMBER_CHECK share the layout.
// The answer goes to the dialog that asked (its check-result callback); without one it is
// ignored.
void CGameMain::On_NameCheck(CPacket& packet) {
    const std::optional<MemberCheckReply> reply = MemberCheckReply::read(packet);
    if (!reply) {
        return;
    }
    const uint8_t result = reply->result;
    // A copy: the dialog may put a new callback in place while this one runs.
    if (std::function<void(uint8_t)> callback = m_CheckResultCallback) {
        callback(result);
    }
    SetInputEnable(true);
}

void CGameMain::On_InAppKey(CPacket& packet) {
    const std::optional<InAppKeyReply> reply = InAppKeyReply::read(packet);
    if (!reply) {
        return;
    }
    const std::string& publicKey = reply->publicKey;
    engine::log("Public Key : %s", publicKey.c_str());
    InitInAppByJNI(publicKey);
}

void CGameMain::On_InAppBuy(CPacket& packet) {
    const std::optional<InAppBuyNotice> notice = InAppBuyNotice::read(packet);
    if (!notice) {
        return;
    }
    const std::string& payload = notice->payload;
    const std::string& itemName = notice->itemName;
    // The payload vouches for the purchase: only its size reaches the log.
    engine::log("PayLoad : (%zu bytes)", payload.size());
    engine::log("itemName : %s", itemName.c_str());
    BuyItemByJNI(payload, itemName);
}

void CGameMain::On_InAppPayloadCheck(CPacket& packet) {
    const std::optional<InAppPayloadCheckReply> reply = InAppPayloadCheckReply::read(packet);
    if (reply && reply->result == result::kOk) {
        RequestPayloadSuccess();
    }
}

void CGameMain::On_BuyResult(CPacket& packet) {
    const std::optional<BuyResultReply> reply = BuyResultReply::read(packet);
    if (!reply) {
        return;
    }
    toast(reply->result == result::kOk ? kTextBuySuccess : kTextBuyFail);
    // The server refuses a deposit request with this reply too; that dialog hid itself when it
    // sent, so the screen's backdrop must lift. A refused purchase leaves the shop open.
    const std::shared_ptr<engine::Node> shop = GetUI_Ptr(popup::kShop);
    if (reply->result != result::kOk && !(shop && shop->isVisible())) {
        closeCurrentScreenPopup();
    }
    SetInputEnable(true);
}

// OP_SC_EXCHANGE_RESULT and OP_SC_EXCHANGE_RESULT_2 share the layout and the reaction.
void CGameMain::On_ExchangeResult(CPacket& packet) {
    const std::optional<ExchangeResultReply> reply = ExchangeResultReply::read(packet);
    if (!reply) {
        return;
    }
    toast(reply->result == result::kOk ? kTextExchangeSuccess : kTextExchangeFail);
    SetInputEnable(true);
}

// Result 0 reports the ID as taken and every other result as a success; that is how the
// server answers, so the reading stays as it is.
void CGameMain::On_MemberJoin(CPacket& packet) {
    const std::optional<MemberJoinReply> reply = MemberJoinReply::read(packet);
    if (!reply) {
        return;
    }
    const uint8_t result = reply->result;
    if (result == result::kSignUpRefused) {
        toast(shownMessage(kMsgIdInUse));
    } else {
        if (std::shared_ptr<engine::Node> signUp = GetUI_Ptr(popup::kMemberJoin)) {
            signUp->setVisible(false);
        }
        toast(shownMessage(kMsgSignUpSucceeded));
        if (result == result::kSignUpDoneSignUpsClosed) {
            toast(shownMessage(kMsgSignUpClosed));
        }
    }
    SetInputEnable(true);
}

void CGameMain::On_DepositRequest(CPacket&) {
    SetInputEnable(true);
    toast(shownMessage(kMsgDepositRequested));
    closeCurrentScreenPopup();
}

// Indexes outside the table are skipped.
void CGameMain::On_JackpotTable(CPacket& packet) {
    const std::optional<JackpotTable> table = JackpotTable::read(packet);
    if (!table) {
        return;
    }
    for (const JackpotRecord& record : table->values) {
        if (record.index >= 0 && record.index < kJackpotValueCount) {
            m_GameValues[static_cast<size_t>(record.index)] = record.value;
        }
    }
}
