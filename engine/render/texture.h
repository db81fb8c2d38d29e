#pragma once
// A picture held by the texture cache: the decoded pixels and the key it is cached under.
// Shared: sprite frames and widgets keep their texture alive.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace engine {

struct Texture {
    std::string key;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8

    static std::shared_ptr<Texture> fromImage(std::string key, Image image);
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace engine
