/*
 * Records the name and resource type of the picture to show; create() goes through loadTexture(),
 * so both are set together.
 */
#include "engine/widgets/image_view.h"

namespace engine::ui {

ImageView::ImageView() = default;

std::shared_ptr<ImageView> ImageView::create(const std::string& name, TextureResType type) {
    auto view = create();
    view->loadTexture(name, type);
    return view;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
    texture_ = name;
    resType_ = type;
}

}  // namespace engine::ui
