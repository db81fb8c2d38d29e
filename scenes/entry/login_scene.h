#pragma once
// CLogInScene: scene 2, the plain background behind the login dialog (popup 0), which holds the
// form itself.

#include "ui/layout_binding.h"
#include "ui/ui_base.h"

class CLogInScene : public CUI_Base {
public:
    // The background asks its layout for nothing by name.
    static constexpr auto kLayout = layout("LogIn/Layer_LogIn.csb");

    const char* typeName() const override { return "CLogInScene"; }
    // False without the layout file.
    bool init() override;
    void update(float /*dt*/) override {}
};
