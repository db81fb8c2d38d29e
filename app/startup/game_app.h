#pragma once
// CGameApp: the application. The engine (or the desktop entry point) calls its launch handler
// once; the host calls the background and foreground handlers as the application leaves and
// returns to the front.

#include <memory>

namespace engine {
class Scene;
}

// Bits of the drawing surface the client asks for, before the view is created.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
};

class CGameApp {
public:
    static constexpr float kDesignWidth = 1280;
    static constexpr float kDesignHeight = 720;

    struct Options {
        // On a phone the host supplies the view; on a desktop the application makes one.
        bool hostSuppliesView = false;
        // No window even when a display is there.
        bool headless = false;
    };

    CGameApp() = default;
    explicit CGameApp(Options options) : options_(options) {}
    // Closes the sound device the launch opened.
    ~CGameApp();
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    static GLContextAttrs initGLContextAttrs();

    // Launch: view, design resolution, frame rate, the root scene with the main controller,
    // the edition's resource directory, the loading screen, the connect callback; then runs the
    // root scene. Returns true.
    bool applicationDidFinishLaunching();
    // Stops drawing and the scheduler, lets the screen sleep. The connection stays open.
    void applicationDidEnterBackground();
    // Starts drawing again and keeps the screen on.
    void applicationWillEnterForeground();

    const std::shared_ptr<engine::Scene>& rootScene() const { return root_; }
    // Whether the launch made a window (false: headless).
    bool createdWindow() const { return createdWindow_; }

private:
    void createViewIfNeeded();
    // The window's sound: the mixer, with the player's stored switches; headless runs only
    // record what the client asks to hear.
    void startAudio();

    Options options_;
    std::shared_ptr<engine::Scene> root_;
    bool createdWindow_ = false;
    bool openedAudio_ = false;
};
