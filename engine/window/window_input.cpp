#include "engine/window/window_input.h"

#include <SDL.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch.h"
#include "engine/widgets/text_field.h"

namespace engine {
namespace {

constexpr int kMouseTouchId = 0;

ui::TextField* focusedFieldOfRunningScene() {
    const auto& scene = Director::instance().runningScene();
    return scene ? focusedTextField(*scene) : nullptr;
}

bool handleKey(const SDL_KeyboardEvent& key) {
    ui::TextField* field = focusedFieldOfRunningScene();
    if (!field) {
        return false;
    }
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            field->deleteBackward();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            field->detachWithIME();
            return true;
        default:
            return false;
    }
}

}  // namespace

Vec2 WindowInput::toDesign(int windowX, int windowY) const {
    const Director& director = Director::instance();
    // Window pixels for the director count from the bottom-left corner.
    const float x = (static_cast<float>(windowX) + 0.5f) * densityX_;
    const float y =
        director.getFrameSize().height - (static_cast<float>(windowY) + 0.5f) * densityY_;
    return director.convertWindowToDesign({x, y});
}

bool WindowInput::handle(const SDL_Event& event) {
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || pressed_)
                return false;
            pressed_ = true;
            touches.touchBegan(kMouseTouchId, toDesign(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (!pressed_)
                return false;
            touches.touchMoved(kMouseTouchId, toDesign(event.motion.x, event.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !pressed_)
                return false;
            pressed_ = false;
            touches.touchEnded(kMouseTouchId, toDesign(event.button.x, event.button.y));
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST || !pressed_)
                return false;
            pressed_ = false;
            touches.touchCancelled(kMouseTouchId, {});
            return true;
        case SDL_TEXTINPUT:
            if (ui::TextField* field = focusedFieldOfRunningScene()) {
                field->insertText(event.text.text);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
            return handleKey(event.key);
        default:
            return false;
    }
}

ui::TextField* focusedTextField(Node& root) {
    if (!root.isVisible()) {
        return nullptr;
    }
    if (auto* field = dynamic_cast<ui::TextField*>(&root); field && field->isAttachedWithIME()) {
        return field;
    }
    for (const auto& child : root.getChildren()) {
        if (ui::TextField* found = focusedTextField(*child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
