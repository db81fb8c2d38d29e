/*
 * Draws a node tree once into memory, without a window, and returns the frame as an image or
 * writes it to a PNG file. A software renderer paints into a surface while the shared director
 * temporarily takes the capture's frame size, and the finished surface is then copied out as RGBA.
 * Toasts are drawn after the scene, so they lie on top of it.
 */
#include "engine/window/frame_capture.h"

#include <SDL.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "engine/core/director.h"
#include "engine/window/renderer.h"
#include "engine/window/toast_overlay.h"

namespace engine {
namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};

// The director maps design units through its frame size; the capture borrows it for one draw.
class FrameSizeFor {
public:
    FrameSizeFor(Director& director, CaptureSize size)
        : director_(director), saved_(director.getFrameSize()) {
        director_.setFrameSize(static_cast<float>(size.width), static_cast<float>(size.height));
    }
    // A saved size that is not positive is not put back, so the director then keeps the capture's
    // size.
    ~FrameSizeFor() {
        if (saved_.width > 0 && saved_.height > 0) {
            director_.setFrameSize(saved_.width, saved_.height);
        }
    }
    FrameSizeFor(const FrameSizeFor&) = delete;
    FrameSizeFor& operator=(const FrameSizeFor&) = delete;

private:
    Director& director_;
    Size saved_;
};

Image imageOf(const SDL_Surface& surface) {
    Image image;
    image.width = surface.w;
    image.height = surface.h;
    image.pixels.resize(static_cast<size_t>(surface.w) * static_cast<size_t>(surface.h) * 4);
    for (int y = 0; y < surface.h; ++y) {
        // Rows are stepped by the pitch, which is in bytes and may be larger than width * 4.
        const auto* row = static_cast<const uint8_t*>(surface.pixels) + y * surface.pitch;
        for (int x = 0; x < surface.w; ++x) {
            uint32_t argb = 0;
            // The format is a packed 32-bit value, so reading it whole and shifting gives the
            // right channels on either byte order.
            std::memcpy(&argb, row + x * 4, 4);
            uint8_t* out = &image.pixels[(static_cast<size_t>(y) * surface.w + x) * 4];
            out[0] = static_cast<uint8_t>(argb >> 16);
            out[1] = static_cast<uint8_t>(argb >> 8);
            out[2] = static_cast<uint8_t>(argb);
            out[3] = 255;  // the frame is opaque, whatever the last draw left in alpha
        }
    }
    return image;
}

}  // namespace

std::optional<Image> captureFrame(const Node& root, CaptureSize size) {
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    // Declared before the renderer so that it is destroyed after it: the renderer draws into this
    // surface and must not outlive it.
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        return std::nullopt;
    }
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer(
        SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) {
        return std::nullopt;
    }
    Director& director = Director::instance();
    {
        // Declared before the scene renderer, so the director's own size returns only once that
        // renderer is gone, and the block ends before the pixels are copied.
        FrameSizeFor frame(director, size);
        SceneRenderer scene(renderer.get());
        scene.render(root, director);
        scene.drawToasts(ToastOverlay::instance().shown(), director);
        // SDL may still hold queued draw commands, and presenting carries them out. Without it the
        // surface could be read before the drawing has reached it.
        SDL_RenderPresent(renderer.get());
    }
    return imageOf(*surface);
}

bool writeFramePng(const Node& root, const std::string& path, std::string& error,
                   CaptureSize size) {
    const std::optional<Image> frame = captureFrame(root, size);
    if (!frame) {
        error = std::string("cannot draw off screen: ") + SDL_GetError();
        return false;
    }
    const std::vector<uint8_t> png = encodePng(*frame);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (png.empty() || !out) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes what is still buffered, so a full disk may show only now. The stream is
    // therefore checked after the close and not just after the write.
    out.close();
    if (!out) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace engine
