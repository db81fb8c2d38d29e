/*
 * Records the names of a button's pictures and picks the one to show from the button's state. All
 * three names share one resource type, so the latest load call sets it for the other two as well.
 */
#include "engine/widgets/button.h"

namespace engine::ui {

Button::Button() {
    setTouchEnabled(true);
}

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled, TextureResType type) {
    auto button = create();
    button->loadTextures(normal, pressed, disabled, type);
    return button;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled, TextureResType type) {
    normal_ = normal;
    pressed_ = pressed;
    disabled_ = disabled;
    resType_ = type;
}

void Button::loadTextureNormal(const std::string& name, TextureResType type) {
    normal_ = name;
    resType_ = type;
}

void Button::loadTexturePressed(const std::string& name, TextureResType type) {
    pressed_ = name;
    resType_ = type;
}

void Button::loadTextureDisabled(const std::string& name, TextureResType type) {
    disabled_ = name;
    resType_ = type;
}

// The disabled picture wins over the pressed one. An empty name falls through to the next choice,
// so a dim, highlighted button without a disabled picture shows its pressed one.
const std::string& Button::currentTexture() const {
    if (!isBright() && !disabled_.empty()) {
        return disabled_;
    }
    if (isHighlighted() && !pressed_.empty()) {
        return pressed_;
    }
    return normal_;
}

}  // namespace engine::ui
