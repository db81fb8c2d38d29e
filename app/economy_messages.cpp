// The money side of the main controller's global messages: the mail (present) list and the
// acceptance of a present, the send-present and name-check results, the in-app purchase
// hand-shake with the host, the purchase and exchange results, the sign-up result, the
// deposit-request result and the jackpot table.

#include <algorithm>

#include "app/game_main.h"
#include "app/global_message_texts.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/base/log.h"
#include "host/host_calls.h"
#include "net/opcodes.h"
#include "net/packet.h"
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

// OP_SC_MAIL_LIST
//   records until the payload ends:
//     int32  mail id
//     int32  kind
//     int64  amount
//     string text (EUC-KR)
void CGameMain::On_MailList(CPacket& packet) {
    m_MailList.clear();
    try {
        while (packet.hasRemaining()) {
            PRESENT_ITEM_INFO item;
            item.mailId = packet.read<int32_t>();
            item.kind = packet.read<int32_t>();
            item.amount = packet.read<int64_t>();
            packet >> item.text;
            item.reserved = 0;
            m_MailList.push_back(std::move(item));
        }
    } catch (const CPacketException&) {
        // A list cut inside a record keeps the records before it; the badge and the mailbox
        // still follow what was kept.
        engine::log("OP_SC_MAIL_LIST: cut after %zu records", m_MailList.size());
    }

    refreshMailBadge();
    if (!m_MailList.empty()) {
        if (CMailListView* mailbox = shownMailBox(*this)) {
            mailbox->initList();
        }
    }
    engine::log("OP_SC_MAIL_LIST");
}

// OP_SC_ACCEPT_PRESENT
//   uint8 result
//   int32 mail id
void CGameMain::On_AcceptPresent(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    const int32_t mailId = packet.read<int32_t>();

    if (result != 0) {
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

// OP_SC_SEND_PRESENT
//   uint8 result
void CGameMain::On_SendPresent(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    if (result == 0) {
        toast(shownMessage(kMsgPresentSent));
        closeCurrentScreenPopup();
    } else if (result == 2) {
        toast(shownMessage(kMsgUserNotFound));
    } else {
        toast(shownMessage(kMsgPresentFailed));
    }
    SetInputEnable(true);
}

// OP_SC_PRESENT_NICK_CHECK, OP_SC_MEMBER_CHECK
//   uint8 result
// The answer goes to the dialog that asked (its check-result callback); without one it is
// ignored.
void CGameMain::On_NameCheck(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    // A copy: the dialog may put a new callback in place while this one runs.
    if (std::function<void(uint8_t)> callback = m_CheckResultCallback) {
        callback(result);
    }
    SetInputEnable(true);
}

// OP_SC_INAPP_KEY
//   string the store's public key
void CGameMain::On_InAppKey(CPacket& packet) {
    std::string publicKey;
    packet >> publicKey;
    engine::log("Public Key : %s", publicKey.c_str());
    InitInAppByJNI(publicKey);
}

// OP_SC_INAPP_BUY
//   string payload
//   string item name
void CGameMain::On_InAppBuy(CPacket& packet) {
    std::string payload;
    std::string itemName;
    packet >> payload >> itemName;
    // The payload vouches for the purchase: only its size reaches the log.
    engine::log("PayLoad : (%zu bytes)", payload.size());
    engine::log("itemName : %s", itemName.c_str());
    BuyItemByJNI(payload, itemName);
}

// OP_SC_INAPP_PAYLOAD_CHECK
//   uint8 result
void CGameMain::On_InAppPayloadCheck(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    if (result == 0) {
        RequestPayloadSuccess();
    }
}

// OP_SC_BUY_RESULT
//   uint8 result
void CGameMain::On_BuyResult(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    toast(result == 0 ? kTextBuySuccess : kTextBuyFail);
    SetInputEnable(true);
}

// OP_SC_EXCHANGE_RESULT (213 and 215 alike)
//   uint8 result
void CGameMain::On_ExchangeResult(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    toast(result == 0 ? kTextExchangeSuccess : kTextExchangeFail);
    SetInputEnable(true);
}

// OP_SC_MEMBER_JOIN
//   uint8 result
// Result 0 reports the ID as taken and every other result as a success; that is how the
// server answers, so the reading stays as it is.
void CGameMain::On_MemberJoin(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    if (result == 0) {
        toast(shownMessage(kMsgIdInUse));
    } else {
        if (std::shared_ptr<engine::Node> signUp = GetUI_Ptr(popup::kMemberJoin)) {
            signUp->setVisible(false);
        }
        toast(shownMessage(kMsgSignUpSucceeded));
        if (result == 2) {
            toast(shownMessage(kMsgSignUpClosed));
        }
    }
    SetInputEnable(true);
}

// OP_SC_DEPOSIT_REQUEST
//   no payload
void CGameMain::On_DepositRequest() {
    SetInputEnable(true);
    toast(shownMessage(kMsgDepositRequested));
    closeCurrentScreenPopup();
}

// OP_SC_JACKPOT_TABLE
//   records until the payload ends:
//     int64 value
//     int32 index (0..12; others are skipped)
void CGameMain::On_JackpotTable(CPacket& packet) {
    while (packet.hasRemaining()) {
        const int64_t value = packet.read<int64_t>();
        const int32_t index = packet.read<int32_t>();
        if (index >= 0 && index < kJackpotValueCount) {
            m_GameValues[static_cast<size_t>(index)] = value;
        }
    }
}
