/*
 * Wraps a decoded image as a shared texture under a key, moving the pixel buffer instead of
 * copying it.
 */
#include "engine/render/texture.h"

namespace engine {

std::shared_ptr<Texture> Texture::fromImage(std::string key, Image image) {
    auto texture = std::make_shared<Texture>();
    texture->key = std::move(key);
    texture->width = image.width;
    texture->height = image.height;
    texture->pixels = std::move(image.pixels);
    return texture;
}

}  // namespace engine
