#include "scenes/dialogs/mail_box.h"

#include <algorithm>
#include <any>
#include <string>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "net/messages/economy_messages.h"
#include "rules/money_text.h"

namespace {

// "received from: " before the sender's words
constexpr const char* kSenderLabel = "Авсан Товч нэр : ";
constexpr const char* kAcceptNow = "Одоо бэлгээ авах уу?";

// The sender line; empty when the server's text does not convert.
std::string senderLine(const std::string& text) {
    const std::string converted = StrConv::a2u(text);
    if (converted.empty() && !text.empty() && text.front() != '\0') {
        return {};
    }
    return kSenderLabel + converted;
}

bool inMailList(int32_t mailId) {
    if (g_GameMain == nullptr) {
        return false;
    }
    const auto& mails = g_GameMain->m_MailList;
    return std::any_of(mails.begin(), mails.end(),
                       [mailId](const PRESENT_ITEM_INFO& item) { return item.mailId == mailId; });
}

}  // namespace

void CMailBox::onLayoutBound() {
    m_RowTemplate->setVisible(false);
    initList();
}

void CMailBox::onShown() {
    initList();
}

// Rows are kept from one list to the next and filled again: only the rows the list gained are
// cloned from the template, only the ones it lost are removed.
void CMailBox::initList() {
    const auto hold = m_List->holdLayout();
    if (g_GameMain == nullptr) {
        m_List->removeAllItems();
        showEmptyNote();
        return;
    }
    const std::vector<PRESENT_ITEM_INFO>& mails = g_GameMain->m_MailList;
    m_List->removeItems(mails.size(), m_List->getItems().size());
    for (size_t i = 0; i < mails.size(); ++i) {
        std::shared_ptr<engine::ui::Widget> row = m_List->getItem(i);
        if (!row) {
            row = std::dynamic_pointer_cast<engine::ui::Widget>(m_RowTemplate->clone());
            if (!row) {
                break;
            }
            m_List->pushBackCustomItem(row);
        }
        fillRow(*row, mails[i]);
    }
    m_List->refreshView();
    showEmptyNote();
}

// A row that shows this very mail already is left as it is: the list comes again after each
// accepted present, and the rows are filled each time the box opens.
void CMailBox::fillRow(engine::ui::Widget& row, const PRESENT_ITEM_INFO& item) {
    if (const auto* shown = std::any_cast<PRESENT_ITEM_INFO>(&row.getUserData());
        shown != nullptr && *shown == item) {
        return;
    }
    row.setUserData(item);
    row.setVisible(true);
    row.setTag(item.mailId);
    if (auto sender = row.findAs<engine::ui::Text>("sender")) {
        sender->setString(senderLine(item.text));
    }
    if (auto message = row.findAs<engine::ui::Text>("message")) {
        message->setString("GOLD : " + toStringWithComma(item.amount, true));
    }
    if (auto get = row.findAs<engine::ui::Button>("get_item")) {
        get->setTag(item.mailId);
        const int32_t mailId = item.mailId;
        get->addTouchEventListener([this, mailId](engine::Node*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::ENDED) {
                On_TouchEvent_GetItem(mailId);
            }
        });
    }
}

void CMailBox::showEmptyNote() {
    if (m_EmptyNote) {
        m_EmptyNote->setVisible(m_List->getItems().empty());
    }
}

void CMailBox::DeletePostList(int32_t mailId) {
    const auto& rows = m_List->getItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->getTag() == mailId) {
            m_List->removeItem(i);
            m_List->refreshView();
            showEmptyNote();
            return;
        }
    }
}

void CMailBox::On_TouchEvent_Close() {
    setVisible(false);
    notifyScreenClosed();
}

void CMailBox::On_TouchEvent_GetItem(int32_t mailId) {
    if (g_GameMain == nullptr) {
        return;
    }
    // A row left from a list the server has since replaced asks for nothing; the rows follow
    // the list again.
    if (!inMailList(mailId)) {
        initList();
        return;
    }
    m_SelectedMailId = mailId;
    g_GameMain->GameMessageBox(kAcceptNow, 1, kGuiEventAcceptPresent, kGuiEventNoCancel,
                               &m_SelectedMailId);
}

void CMailBox::On_TouchEvent_GetTotalItem() {
    if (g_GameMain == nullptr || g_GameMain->m_MailList.empty()) {
        return;
    }
    CGameMain& main = *g_GameMain;
    main.SetInputEnable(false);
    // A copy: a reply cannot arrive while this runs, but the list is the main controller's.
    const std::vector<PRESENT_ITEM_INFO> mails = main.m_MailList;
    for (const PRESENT_ITEM_INFO& item : mails) {
        main.SendPacket(AcceptPresentRequest{item.mailId});
    }
}
