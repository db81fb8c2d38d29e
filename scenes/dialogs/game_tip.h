#pragma once
// CGameTip: popup 15, the tips of the game being played: the Hold'em list for Texas Hold'em,
// the Big Two list for Big Two, chosen each time it is shown from the main controller's game
// kind (the lobby opens it on the first visit of each game).

#include <memory>

#include "engine/widgets/list_view.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CGameTip : public CPopupDialog {
    std::shared_ptr<engine::ui::ListView> m_HoldemTips;
    std::shared_ptr<engine::ui::ListView> m_BigTwoTips;

public:
    const char* typeName() const override { return "CGameTip"; }

    void On_TouchEvent_Close();

    static constexpr auto kLayout =
        layout("UI/GameTip/Node_Tip.csb", required(&CGameTip::m_HoldemTips, "bg/ListView_Holdem"),
               required(&CGameTip::m_BigTwoTips, "bg/ListView_13Poker"),
               button("bg/close", &CGameTip::On_TouchEvent_Close));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onShown() override;
};
