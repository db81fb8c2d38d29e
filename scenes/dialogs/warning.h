#pragma once
// CWarning: popup 16, the notice the channel screen shows on the first visit of a launch;
// "close" closes it.

#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CWarning : public CPopupDialog {
public:
    const char* typeName() const override { return "CWarning"; }

    void On_TouchEvent_Close();

    static constexpr auto kLayout =
        layout("UI/Warning/Node_Warning.csb", button("bg/close", &CWarning::On_TouchEvent_Close));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
};
