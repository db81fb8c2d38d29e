/*
 * Builds a label through the plain create() and then the setters, leaving it centred by default.
 */
#include "engine/widgets/text.h"

namespace engine::ui {

Text::Text() = default;

std::shared_ptr<Text> Text::create(const std::string& text, const std::string& font, float size) {
    auto label = create();
    label->setString(text);
    label->setFontName(font);
    label->setFontSize(size);
    return label;
}

}  // namespace engine::ui
