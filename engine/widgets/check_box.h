/*
 * Holds the on/off state, two picture names and a single listener. A released tap reaches
 * onReleased(), which changes the state and then calls the listener, while setSelected() writes
 * the state alone, so code that mirrors a stored setting into the box does not trigger its own
 * listener.
 */
#pragma once
// A check box: a released tap flips it and reports SELECTED or UNSELECTED. setSelected()
// changes the state without an event.

#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/widget.h"

namespace engine::ui {

class CheckBox : public Widget {
public:
    enum class EventType { SELECTED, UNSELECTED };
    using EventCallback = std::function<void(Node* sender, EventType type)>;

    CheckBox();
    static std::shared_ptr<CheckBox> create() { return engine::create<CheckBox>(); }
    static std::shared_ptr<CheckBox> create(const std::string& background, const std::string& cross,
                                            TextureResType type = TextureResType::LOCAL);
    const char* typeName() const override { return "CheckBox"; }

    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    void loadTextures(const std::string& background, const std::string& cross,
                      TextureResType type = TextureResType::LOCAL);
    const std::string& getBackgroundTexture() const { return background_; }
    const std::string& getCrossTexture() const { return cross_; }

    // There is one listener: a new one replaces the last, and an empty function stops the reports.
    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    std::string describeText() const override { return selected_ ? "on" : "off"; }

protected:
    // The copy includes the state and the listener, so a clone reports to the same function but
    // passes itself as the sender.
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<CheckBox>(*this); }
    void onReleased() override;

private:
    bool selected_ = false;
    std::string background_, cross_;
    TextureResType resType_ = TextureResType::LOCAL;
    EventCallback eventCallback_;
};

}  // namespace engine::ui
