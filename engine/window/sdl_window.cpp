/*
 * Runs the engine in an SDL window: it opens one, turns its events into engine input or callbacks,
 * and paints the director's running scene with the toasts above it. runWindowed drives the order:
 * handle events, advance the director, draw, then sleep until the next frame is due. The window
 * looks at an event first, then input_, and what input_ declines may reach the keypad callback.
 * Sizes travel through syncSizes, which has to run after each change so that the director and the
 * pointer scaling agree with the window.
 */
#include "engine/window/sdl_window.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/window/toast_overlay.h"

namespace engine {

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log("Window: no video: %s", SDL_GetError());
        return nullptr;
    }
    // From here on an early return destroys self. The destructor copes with a missing window or
    // renderer and gives back the video subsystem started above.
    std::unique_ptr<SdlWindow> self(new SdlWindow());
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    self->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!self->window_) {
        log("Window: cannot open: %s", SDL_GetError());
        return nullptr;
    }
    // SDL reads this hint while it creates the renderer, so it must be set first. Hints belong to
    // the process: an empty option leaves an earlier choice in force.
    if (!options.renderDriver.empty()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, options.renderDriver.c_str());
    }
    self->renderer_ = SDL_CreateRenderer(self->window_, -1, 0);
    if (!self->renderer_) {
        log("Window: no renderer: %s", SDL_GetError());
        return nullptr;
    }
    self->scene_ = std::make_unique<SceneRenderer>(self->renderer_);
    self->onBack_ = options.onBack;
    self->onClose_ = options.onClose;
    self->onKeypadKey_ = options.onKeypadKey;
    if (self->onClose_) {
        // Otherwise SDL turns closing the only window into a quit request of its own.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    }
    if (!options.icon.empty()) {
        self->setIcon(options.icon);
    }
    // Needs both the window and the renderer, and gives the director a frame size before the first
    // frame.
    self->syncSizes();
    // Typed digits arrive as SDL_TEXTINPUT events, which SDL sends only while text input is on.
    SDL_StartTextInput();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(self->renderer_, &info);
    log("Window: \"%s\" %d x %d (%s)", options.title.c_str(), options.width, options.height,
        info.name ? info.name : "?");
    return self;
}

SdlWindow::~SdlWindow() {
    // The scene renderer's textures belong to the renderer: release them first.
    scene_.reset();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::syncSizes() {
    int windowW = 0, windowH = 0, pixelsW = 0, pixelsH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    // When the output size is unreadable or empty, one pixel per window unit is assumed. A 1280 x
    // 720 window with 2560 x 1440 pixels gets density 2 and a frame size of 2560 x 1440.
    if (SDL_GetRendererOutputSize(renderer_, &pixelsW, &pixelsH) != 0 || pixelsW <= 0 ||
        pixelsH <= 0) {
        pixelsW = windowW, pixelsH = windowH;
    }
    // Keeps a window without area from dividing by zero; the previous density then stays.
    if (windowW > 0 && windowH > 0) {
        input_.setPixelDensity(static_cast<float>(pixelsW) / windowW,
                               static_cast<float>(pixelsH) / windowH);
    }
    if (pixelsW > 0 && pixelsH > 0) {
        Director::instance().setFrameSize(static_cast<float>(pixelsW), static_cast<float>(pixelsH));
    }
}

void SdlWindow::setIcon(const std::string& name) {
    const auto bytes = FileUtils::instance().getDataFromFile(name);
    std::optional<Image> picture =
        bytes ? decodeImage(*bytes, ImageLimits{1024, 1024 * 1024}) : std::nullopt;
    if (!picture) {
        log("Window: no icon %s", name.c_str());
        return;
    }
    // The surface points into picture's pixels, so picture must outlive it. A row is width * 4
    // bytes: 256 for an icon 64 pixels wide.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(picture->pixels.data(), picture->width, picture->height,
                                           32, picture->width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        return;
    }
    // SDL copies the pixels; the surface only borrowed them.
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void SdlWindow::toggleFullscreen() {
    const Uint32 next = isFullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, next) != 0) {
        log("Window: full screen: %s", SDL_GetError());
    }
    // Syncs at once instead of waiting for the size event, so the next frame already fits. After a
    // failed switch it merely reads the old sizes again.
    syncSizes();
}

bool SdlWindow::isFullscreen() const {
    // SDL's desktop flag includes the plain full-screen bit, so this is true for either kind of
    // full screen.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::handleEvent(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        Director::instance().end();
        return;
    }
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                if (onClose_) {
                    onClose_();
                } else {
                    Director::instance().end();
                }
                return;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                syncSizes();
                return;
            default:
                break;
        }
    }
    // Key repeats skip this switch and go on to input_, so holding F11 or Esc acts once.
    if (event.type == SDL_KEYDOWN && event.key.repeat == 0) {
        switch (event.key.keysym.sym) {
            case SDLK_F11:
                toggleFullscreen();
                return;
            case SDLK_ESCAPE:
            case SDLK_AC_BACK:
                if (onBack_) {
                    onBack_();
                }
                return;
            default:
                break;
        }
    }
    if (!input_.handle(event)) {
        passToKeypad(event);
    }
}

void SdlWindow::passToKeypad(const SDL_Event& event) {
    if (!onKeypadKey_) {
        return;
    }
    if (event.type == SDL_TEXTINPUT) {
        const char typed = event.text.text[0];
        // Accepts exactly one digit: "4" passes, while "12" fails because its second character is
        // not the terminator.
        if (typed >= '0' && typed <= '9' && event.text.text[1] == '\0') {
            onKeypadKey_(typed);
        }
    } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_BACKSPACE) {
        // Repeats are not filtered here, so a held backspace that input_ declines keeps reaching
        // the keypad.
        onKeypadKey_('\b');
    }
}

void SdlWindow::pumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
    }
}

void SdlWindow::drawFrame() {
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0) {
        return;
    }
    Director& director = Director::instance();
    if (const auto& scene = director.runningScene()) {
        scene_->render(*scene, director);
        scene_->drawToasts(ToastOverlay::instance().shown(), director);
    } else {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderPresent(renderer_);
}

bool runWindowed(const WindowOptions& options) {
    std::unique_ptr<SdlWindow> window = SdlWindow::open(options);
    if (!window) {
        return false;
    }
    using Clock = std::chrono::steady_clock;
    Director& director = Director::instance();
    auto last = Clock::now();
    while (!director.isEnded()) {
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        window->pumpEvents();
        // An event may just have ended the director; leaving here avoids advancing and drawing
        // another frame.
        if (director.isEnded()) {
            break;
        }
        // When the director does not advance, toasts do not age and onFrame is not called, but the
        // loop still sleeps and polls events.
        if (director.advance(dt)) {
            ToastOverlay::instance().advance(dt);
            window->drawFrame();
            if (options.onFrame) {
                options.onFrame();
            }
        }
        const auto interval = std::chrono::duration<double>(director.getAnimationInterval());
        // The deadline counts from the start of the frame, so work time is part of the interval:
        // with 16 ms and 5 ms of work it sleeps about 11 ms. A late frame does not sleep at all.
        std::this_thread::sleep_until(now + std::chrono::duration_cast<Clock::duration>(interval));
    }
    return true;
}

bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset.
        if (value != nullptr && *value != '\0') {
            return true;
        }
    }
    return false;
}

}  // namespace engine
