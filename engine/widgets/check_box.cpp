/*
 * Stores the names of a check box's pictures and flips its state when a tap is released.
 */
#include "engine/widgets/check_box.h"

namespace engine::ui {

CheckBox::CheckBox() {
    setTouchEnabled(true);
}

std::shared_ptr<CheckBox> CheckBox::create(const std::string& background, const std::string& cross,
                                           TextureResType type) {
    auto box = create();
    box->loadTextures(background, cross, type);
    return box;
}

void CheckBox::loadTextures(const std::string& background, const std::string& cross,
                            TextureResType type) {
    background_ = background;
    cross_ = cross;
    resType_ = type;
}

void CheckBox::onReleased() {
    // The state changes before the call, so a listener that asks isSelected() gets the answer
    // matching its event.
    selected_ = !selected_;
    if (eventCallback_) {
        // The local copy keeps the running function alive if the listener replaces itself through
        // addEventListener().
        EventCallback callback = eventCallback_;
        callback(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
    }
}

}  // namespace engine::ui
