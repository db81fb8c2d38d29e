#pragma once
// CNotBuiltScreen: what a screen id shows while its screen is not built yet (the channel, the
// lobby and the tables today): the screen's name, a line saying it is not built yet and a
// button back to the login screen. It gives input back, so the player is never left on a
// black, locked window.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "ui/layout_binding.h"
#include "ui/ui_base.h"

class CNotBuiltScreen : public CUI_Base {
    std::shared_ptr<engine::ui::Text> m_Title;
    std::shared_ptr<engine::ui::Text> m_Message;

    void On_Back();

public:
    static constexpr auto kLayout =
        layout("NotBuilt/Layer_NotBuilt.csb", required(&CNotBuiltScreen::m_Title, "panel/title"),
               required(&CNotBuiltScreen::m_Message, "panel/message"),
               button("panel/back", &CNotBuiltScreen::On_Back));

    // `className` is the screen that will take the id; `title` what the player reads.
    CNotBuiltScreen(int32_t sceneId, std::string className, std::string title);

    const char* typeName() const override { return "CNotBuiltScreen"; }
    // False without the layout file.
    bool init() override;
    void update(float /*dt*/) override {}

    int32_t sceneId() const { return m_SceneId; }

private:
    int32_t m_SceneId;
    std::string m_ClassName;
    std::string m_TitleText;
};
