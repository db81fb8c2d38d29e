#pragma once
// CGameMessageBox: popup 14, the one modal message box. A text, an OK button and an optional
// Cancel button; each button hides the box, hands its event id (with the caller's context) to
// the main controller's GUI-event handler unless the id means "no event", and gives input
// back. The two "no event" values differ: 0 for OK, 1 for Cancel.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "engine/widgets/widget.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CGameMessageBox : public CPopupDialog {
    // The widgets first: the contract below names them.
    std::shared_ptr<engine::ui::Text> m_Message;
    std::shared_ptr<engine::ui::Button> m_Ok;
    std::shared_ptr<engine::ui::Button> m_Cancel;

    void On_OK();
    void On_Cancel();

public:
    // A box without its text or its OK button could never be read or closed; Cancel is only
    // shown by type 1 boxes.
    static constexpr auto kLayout = layout(
        "UI/MessageBox/Node_MessageBox.csb", required<engine::ui::Layout>("bg"),
        required(&CGameMessageBox::m_Message, "bg/message"),
        button(&CGameMessageBox::m_Ok, "bg/ok", &CGameMessageBox::On_OK),
        optionalButton(&CGameMessageBox::m_Cancel, "bg/cancel", &CGameMessageBox::On_Cancel));

    static constexpr int32_t kOkNoEvent = 0;
    static constexpr int32_t kCancelNoEvent = 1;
    // Type 0 (OK only) centres the OK button here.
    static constexpr float kOkAloneX = 267.5f;

    enum Type : unsigned {
        kTypeOk = 0,
        kTypeOkCancel = 1,
    };

    const char* typeName() const override { return "CGameMessageBox"; }

    // 0: OK alone, centred; 1: OK at its laid-out place and Cancel; any other: unchanged.
    void SetType(unsigned type);
    void setString(const std::string& text);
    void Set_OK_ID(int32_t id) { m_OkId = id; }
    void Set_Cancel_ID(int32_t id) { m_CancelId = id; }
    void setUserContext(void* context) { m_UserContext = context; }

    int32_t okId() const { return m_OkId; }
    int32_t cancelId() const { return m_CancelId; }
    void* userContext() const { return m_UserContext; }
    const std::string& text() const;
    bool isCancelShown() const;
    float okX() const;
    float okXAsLaidOut() const { return m_OkXAsLaidOut; }

protected:
    // False without the layout file, its text or its OK button.
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onLayoutBound() override;

private:
    void answer(int32_t eventId, int32_t noEvent);

    void* m_UserContext = nullptr;
    int32_t m_OkId = kOkNoEvent;
    int32_t m_CancelId = kCancelNoEvent;
    float m_OkXAsLaidOut = 0;
    float m_OkXAlone = kOkAloneX;
};
