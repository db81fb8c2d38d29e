/*
 * Stands in for a scene by filling a fixed layout with the scene's title, id and class name, and
 * offers a way back to the login scene.
 */
#include "scenes/placeholder/not_built_screen.h"

#include <utility>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/base/log.h"

CNotBuiltScreen::CNotBuiltScreen(int32_t sceneId, std::string className, std::string title)
    : m_SceneId(sceneId), m_ClassName(std::move(className)), m_TitleText(std::move(title)) {}

bool CNotBuiltScreen::init() {
    // The base must initialise before the layout is attached. If either fails, the method stops
    // before touching the labels and input is not enabled here.
    if (!CUI_Base::init() || !attachBoundLayout(*this, *this, kLayout).root) {
        return false;
    }
    m_Title->setString(m_TitleText);
    m_Message->setString("This screen is not built yet (scene " + std::to_string(m_SceneId) + ", " +
                         m_ClassName + ").");
    engine::log("CNotBuiltScreen: scene %d (%s) is not built yet", m_SceneId, m_ClassName.c_str());
    // The request that led here locked input and its screen would have given it back.
    if (g_GameMain != nullptr) {
        g_GameMain->SetInputEnable(true);
    }
    return true;
}

void CNotBuiltScreen::On_Back() {
    // Without the main controller the button does nothing.
    if (g_GameMain != nullptr) {
        g_GameMain->setNextScene(kSceneLogin);
    }
}
