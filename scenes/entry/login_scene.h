#pragma once
// CLogInScene: scene 2, the plain background behind the login dialog (popup 0), which holds the
// form itself.

#include <array>

#include "ui/layout_widgets.h"
#include "ui/ui_base.h"

class CLogInScene : public CUI_Base {
public:
    static constexpr const char* kLayoutFile = "LogIn/Layer_LogIn.csb";
    // The background asks its layout for nothing by name.
    static constexpr std::array<LayoutWidget, 0> kLayoutWidgets = {};

    const char* typeName() const override { return "CLogInScene"; }
    // False without the layout file.
    bool init() override;
    void update(float /*dt*/) override {}
};
