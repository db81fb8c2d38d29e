#pragma once
// For tests: a software SDL renderer drawing into a plain surface (no display, no SDL_Init),
// with pixel reads, and pictures of one flat colour in the texture cache.

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/director.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/window/renderer.h"

namespace engine::testing {

class TestSurface {
public:
    // A target of width x height pixels; the director's frame size follows it.
    TestSurface(int width, int height)
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)),
          renderer_(surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr) {
        if (renderer_) {
            scene_ = std::make_unique<SceneRenderer>(renderer_);
        }
        Director::instance().setFrameSize(static_cast<float>(width), static_cast<float>(height));
    }
    ~TestSurface() {
        scene_.reset();
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
        if (surface_)
            SDL_FreeSurface(surface_);
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;

    bool ok() const { return scene_ != nullptr; }
    SceneRenderer& renderer() { return *scene_; }

    void draw(const Node& root) { scene_->render(root, Director::instance()); }

    // 0xRRGGBB at target pixel (x, y), origin top-left; 0xFF000000 outside the target.
    uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) {
            return 0xFF000000u;
        }
        const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        uint32_t argb = 0;
        std::memcpy(&argb, row + x * 4, 4);
        return argb & 0xFFFFFFu;
    }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

private:
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
    std::unique_ptr<SceneRenderer> scene_;
};

inline Image flatImage(int width, int height, uint32_t rgb, uint8_t alpha = 255) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        image.pixels[i] = static_cast<uint8_t>(rgb >> 16);
        image.pixels[i + 1] = static_cast<uint8_t>(rgb >> 8);
        image.pixels[i + 2] = static_cast<uint8_t>(rgb);
        image.pixels[i + 3] = alpha;
    }
    return image;
}

// Sets PELORA_FONTS (the text font list) for the life of the object, then restores it. A scene
// renderer reads it on its first text, so set it before drawing.
class ScopedFontPaths {
public:
    explicit ScopedFontPaths(const std::string& paths) {
        if (const char* old = std::getenv("PELORA_FONTS"))
            old_ = old;
        ::setenv("PELORA_FONTS", paths.c_str(), 1);
    }
    ~ScopedFontPaths() {
        if (old_)
            ::setenv("PELORA_FONTS", old_->c_str(), 1);
        else
            ::unsetenv("PELORA_FONTS");
    }
    ScopedFontPaths(const ScopedFontPaths&) = delete;
    ScopedFontPaths& operator=(const ScopedFontPaths&) = delete;

private:
    std::optional<std::string> old_;
};

// A font list that opens nothing, for the bitmap face.
inline constexpr const char* kNoFonts = "/nonexistent/pelora-no-font.ttf";

// Puts a flat picture into the texture cache under `key`.
inline TexturePtr addFlatTexture(const std::string& key, int width, int height, uint32_t rgb) {
    return TextureCache::instance().addImage(key, flatImage(width, height, rgb));
}

}  // namespace engine::testing
