/*
 * Keeps the picture names, title and resource type as plain values, while brightness and
 * highlighting come from the Widget base. The setters only store, and currentTexture() works out
 * its answer on each call, so a change of name or state needs no refresh.
 */
#pragma once
// A push button: a title and three pictures (normal, pressed, disabled). Disabling a button
// also dims it (not bright); a dim but enabled button still answers.

#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/widgets/widget.h"

namespace engine::ui {

class Button : public Widget {
public:
    Button();
    // The engine:: qualifier is needed because the static members named create hide the free
    // function template inside this class.
    static std::shared_ptr<Button> create() { return engine::create<Button>(); }
    // Pictures left out stay empty, and the button then shows the normal one in those states.
    static std::shared_ptr<Button> create(const std::string& normal,
                                          const std::string& pressed = "",
                                          const std::string& disabled = "",
                                          TextureResType type = TextureResType::LOCAL);
    const char* typeName() const override { return "Button"; }

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled, TextureResType type = TextureResType::LOCAL);
    // The three single loaders each overwrite the shared resource type: loading one picture with
    // another type changes how the other two names are labelled too.
    void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getNormalTexture() const { return normal_; }
    const std::string& getPressedTexture() const { return pressed_; }
    const std::string& getDisabledTexture() const { return disabled_; }
    TextureResType getTextureResType() const { return resType_; }
    // The picture shown now: disabled when not bright, pressed while highlighted.
    const std::string& currentTexture() const;

    void setTitleText(std::string text) { title_ = std::move(text); }
    const std::string& getTitleText() const { return title_; }
    void setTitleFontSize(float size) { titleFontSize_ = size; }
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleColor(Color3B c) { titleColor_ = c; }
    Color3B getTitleColor() const { return titleColor_; }
    void setPressedActionEnabled(bool on) { pressedAction_ = on; }
    bool isPressedActionEnabled() const { return pressedAction_; }

    std::string describeText() const override { return title_; }

protected:
    // The copy takes over the picture names, the resource type and the title settings along with
    // the Widget part.
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Button>(*this); }

private:
    // An empty name means there is no picture of that kind.
    std::string normal_, pressed_, disabled_;
    TextureResType resType_ = TextureResType::LOCAL;
    std::string title_;
    float titleFontSize_ = 20;
    Color3B titleColor_;
    bool pressedAction_ = false;
};

}  // namespace engine::ui
