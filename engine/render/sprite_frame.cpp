/*
 * Builds frames whose rectangle is known to lie inside their texture. createWithTexture only forms
 * the full-size rectangle and passes it to create, which checks the bounds, so a texture with zero
 * width or height gives null too.
 */
#include "engine/render/sprite_frame.h"

namespace engine {

std::shared_ptr<SpriteFrame> SpriteFrame::create(std::string name, TexturePtr texture,
                                                 PixelRect rect) {
    if (!texture || rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0) {
        return nullptr;
    }
    // In 64 bits: x + width must not wrap for a rect read from a file.
    if (int64_t{rect.x} + rect.width > texture->width ||
        int64_t{rect.y} + rect.height > texture->height) {
        return nullptr;
    }
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = std::move(name);
    frame->texture = std::move(texture);
    frame->rect = rect;
    return frame;
}

std::shared_ptr<SpriteFrame> SpriteFrame::createWithTexture(std::string name, TexturePtr texture) {
    // Checked here as well as in create, because the size is read from the texture first.
    if (!texture) {
        return nullptr;
    }
    const PixelRect whole{0, 0, texture->width, texture->height};
    return create(std::move(name), std::move(texture), whole);
}

}  // namespace engine
