#pragma once
// A label: UTF-8 text, font name and size, colour.

#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/widgets/widget.h"

namespace engine::ui {

class Text : public Widget {
public:
    Text();
    static std::shared_ptr<Text> create() { return engine::create<Text>(); }
    static std::shared_ptr<Text> create(const std::string& text, const std::string& font,
                                        float size);
    const char* typeName() const override { return "Text"; }

    void setString(std::string text) { text_ = std::move(text); }
    const std::string& getString() const { return text_; }
    void setFontName(std::string font) { font_ = std::move(font); }
    const std::string& getFontName() const { return font_; }
    void setFontSize(float size) { fontSize_ = size; }
    float getFontSize() const { return fontSize_; }
    void setTextColor(Color3B c) { setColor(c); }
    Color3B getTextColor() const { return getColor(); }
    // A text with a size is drawn centred in it, or from its left edge (list lines, where a
    // long line must start where the reader looks, not run off both sides).
    void setLeftAligned(bool left) { leftAligned_ = left; }
    bool isLeftAligned() const { return leftAligned_; }

    std::string describeText() const override { return text_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Text>(*this); }

private:
    std::string text_;
    std::string font_;
    float fontSize_ = 20;
    bool leftAligned_ = false;
};

}  // namespace engine::ui
