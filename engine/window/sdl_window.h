#pragma once
// The desktop window: an SDL window with a renderer that shows the director's running scene
// and feeds its mouse and keyboard to the engine. Optional: the engine runs headless without
// it, and nothing outside the desktop entry point needs it.
//
// The window's drawable size is the director's frame size; resizing the window changes it, and
// the show-all policy keeps the design area whole, with borders. Closing the window ends the
// director, unless WindowOptions::onClose takes it. F11 toggles full screen; Esc is the back key
// (WindowOptions::onBack).

#include <functional>
#include <memory>
#include <string>

#include "engine/window/renderer.h"
#include "engine/window/window_input.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

struct WindowOptions {
    std::string title = "Pelora";
    int width = 1280;
    int height = 720;
    bool resizable = true;
    // "" lets SDL choose (a GPU renderer when there is one); "software" for tests.
    std::string renderDriver;
    // The window's icon: a PNG resource name ("" or a missing file: SDL's default icon).
    std::string icon;
    // Esc, the desktop's back key: the application closes its top dialog (or offers to quit).
    std::function<void()> onBack;
    // A digit ('0' to '9') or backspace ('\b') typed while no text field holds the keyboard:
    // the application hands it to an on-screen keypad.
    std::function<void(char key)> onKeypadKey;
    // Called after every frame that ran (automation scripts step here).
    std::function<void()> onFrame;
    // The window's close button: when set, the application decides (it may ask first);
    // otherwise closing ends the director. A quit request (a signal) always ends it.
    std::function<void()> onClose;
};

class SdlWindow {
public:
    // Starts SDL's video, opens the window and its renderer; null (logged) when any of that
    // fails, such as with no display to open it on.
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Handles every pending event.
    void pumpEvents();
    void handleEvent(const SDL_Event& event);
    // Draws the running scene and shows the frame (nothing while minimised).
    void drawFrame();

    SDL_Window* nativeWindow() const { return window_; }
    SDL_Renderer* nativeRenderer() const { return renderer_; }
    SceneRenderer& sceneRenderer() { return *scene_; }
    // F11: full screen at the desktop's size and back; the design keeps its borders either way.
    void toggleFullscreen();
    bool isFullscreen() const;

private:
    SdlWindow() = default;
    // Frame size and pixel density from the window's current sizes.
    void syncSizes();
    void setIcon(const std::string& name);
    // Typed digits and backspace that no text field took go to WindowOptions::onKeypadKey.
    void passToKeypad(const SDL_Event& event);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SceneRenderer> scene_;
    WindowInput input_;
    std::function<void()> onBack_;
    std::function<void()> onClose_;
    std::function<void(char)> onKeypadKey_;
};

// Opens a window and runs frames at the director's animation interval: events, advance(dt),
// draw, present; until the director ends (closing the window ends it). While animation is
// stopped only events are handled. Returns false at once when no window could be opened, so
// the caller can fall back to the headless loop.
bool runWindowed(const WindowOptions& options = {});

// Whether the environment names a display to open a window on (X11 or Wayland).
bool displayAvailable();

}  // namespace engine
