#pragma once
// CEnterSecretRoom: popup 3, asks for the password of a locked table. The server checks it:
// the lobby hands over only the room id, and "enter_room" sends the join request with what
// was typed (nothing when the field is empty), hides the dialog and locks input until the join
// reply, which the main controller handles: a refusal gives input back, and a wrong password
// says so in a notice.

#include <cstdint>
#include <memory>

#include "engine/widgets/text_field.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CEnterSecretRoom : public CPopupDialog {
    std::shared_ptr<engine::ui::TextField> m_InputPassword;

public:
    const char* typeName() const override { return "CEnterSecretRoom"; }

    // The table the next "enter_room" asks to join.
    void setRoom(uint32_t roomId) { m_RoomId = roomId; }
    uint32_t roomId() const { return m_RoomId; }

    void On_TouchEvent_Cancel();
    void On_TouchEvent_EnterRoom();

    static constexpr auto kLayout =
        layout("UI/EnterSecretRoom/Node_EnterSecretRoom.csb",
               required(&CEnterSecretRoom::m_InputPassword, "bg/input_pwd"),
               button("bg/cancel", &CEnterSecretRoom::On_TouchEvent_Cancel),
               button("bg/enter_room", &CEnterSecretRoom::On_TouchEvent_EnterRoom));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onLayoutBound() override;
    // Showing the dialog empties the field.
    void onShown() override;

private:
    uint32_t m_RoomId = 0;
};
