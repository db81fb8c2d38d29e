#pragma once
// CGameInfo: popup 10, the page about the game opened from the lobby; "ok" closes it.

#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CGameInfo : public CPopupDialog {
public:
    const char* typeName() const override { return "CGameInfo"; }

    void On_TouchEvent_Ok();

    static constexpr auto kLayout =
        layout("UI/GameInfo/Node_GameInfo.csb", button("bg/ok", &CGameInfo::On_TouchEvent_Ok));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
};
