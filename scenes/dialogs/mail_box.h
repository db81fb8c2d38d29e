#pragma once
// CMailBox: popup 7, the presents waiting for the player. One row per item of the main
// controller's mail list; a row's "get_item" asks for a confirmation and then the main
// controller accepts that present; "get_total_item" accepts them all at once. The accept
// replies take the rows away (the main controller tells this dialog).

#include <cstdint>
#include <memory>

#include "app/present_item_info.h"
#include "engine/widgets/button.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "ui/layout_binding.h"
#include "ui/mail_list_view.h"
#include "ui/popup_dialog.h"

class CMailBox : public CPopupDialog, public CMailListView {
    std::shared_ptr<engine::ui::ListView> m_List;
    std::shared_ptr<engine::ui::Widget> m_RowTemplate;
    std::shared_ptr<engine::ui::Text> m_EmptyNote;

public:
    const char* typeName() const override { return "CMailBox"; }

    void initList() override;
    void DeletePostList(int32_t mailId) override;

    void On_TouchEvent_Close();
    void On_TouchEvent_GetTotalItem();
    void On_TouchEvent_GetItem(int32_t mailId);

    int32_t selectedMailId() const { return m_SelectedMailId; }

    static constexpr auto kLayout =
        layout("UI/Mailbox/Node_Mailbox.csb", required(&CMailBox::m_List, "bg/ListView_mail"),
               required(&CMailBox::m_RowTemplate, "bg/listboxitem_mail"),
               optional(&CMailBox::m_EmptyNote, "bg/empty_note"),
               required<engine::ui::Text>("bg/listboxitem_mail/sender"),
               required<engine::ui::Text>("bg/listboxitem_mail/message"),
               required<engine::ui::Button>("bg/listboxitem_mail/get_item"),
               button("bg/close_mailbox", &CMailBox::On_TouchEvent_Close),
               button("bg/get_total_item", &CMailBox::On_TouchEvent_GetTotalItem));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onLayoutBound() override;
    void onShown() override;

private:
    // "Nothing waiting" instead of an empty list.
    void showEmptyNote();
    // A row shows one mail: its sender, its amount and the button that accepts it.
    void fillRow(engine::ui::Widget& row, const PRESENT_ITEM_INFO& item);

    // The mail id the confirmation box is asking about; its address goes with the box.
    int32_t m_SelectedMailId = -1;
};
