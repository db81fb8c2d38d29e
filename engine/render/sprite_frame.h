#pragma once
// A named rectangle of a texture: one picture of a sheet ("s_01.png"), or a whole texture
// (a player's photo).

#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace engine {

// In pixels, origin at the top-left of the texture.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

struct SpriteFrame {
    std::string name;
    TexturePtr texture;
    PixelRect rect;

    // Null when the texture is null or the rect is empty or leaves the texture.
    static std::shared_ptr<SpriteFrame> create(std::string name, TexturePtr texture,
                                               PixelRect rect);
    // The whole texture as one frame.
    static std::shared_ptr<SpriteFrame> createWithTexture(std::string name, TexturePtr texture);
};

using SpriteFramePtr = std::shared_ptr<SpriteFrame>;

}  // namespace engine
