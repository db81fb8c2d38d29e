#pragma once
// The director runs one scene and the frame clock.
//
// One frame (advance(dt)): a pending scene switch, then the main-thread queue (in arrival
// order), then scheduled updates and timers, then actions (timelines included). The real-time
// loop (mainLoop) calls advance at the animation interval until end(). While animation is
// stopped (the application in the background) advance does nothing.
//
// The design resolution is 1280 x 720 by default. With the show-all policy the whole design
// area is shown at a uniform scale, min(window w / design w, window h / design h), and the
// spare window space is split into equal borders.

#include <cstdint>
#include <memory>

#include "engine/core/action_manager.h"
#include "engine/core/geometry.h"
#include "engine/core/scheduler.h"

namespace engine {

class Scene;
class TouchDispatcher;

enum class ResolutionPolicy {
    SHOW_ALL,   // uniform scale, whole design area visible, borders
    EXACT_FIT,  // stretch each axis to the window
};

class Director {
public:
    static Director& instance();
    ~Director();

    // ---- scenes -----------------------------------------------------------------------------
    // Shows the first scene now.
    void runWithScene(std::shared_ptr<Scene> scene);
    // Switches to another scene at the start of the next frame (never inside a handler).
    void replaceScene(std::shared_ptr<Scene> scene);
    const std::shared_ptr<Scene>& runningScene() const { return running_; }

    // ---- frames -----------------------------------------------------------------------------
    // Runs exactly one frame with a time step of dt seconds; false when animation is stopped.
    bool advance(float dt);
    // Real-time driver: frames at the animation interval until end() (or stopLoop()).
    void mainLoop();
    uint64_t frameCount() const { return frames_; }

    float getAnimationInterval() const { return animationInterval_; }
    void setAnimationInterval(float seconds);
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // Ends the application: the loop returns; the flag stays for tests to read.
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

    // ---- screen -----------------------------------------------------------------------------
    void setDesignResolution(float width, float height, ResolutionPolicy policy);
    Size getDesignResolution() const { return design_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The window (frame) size in pixels.
    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frame_; }
    // The design area shown: its size and origin in design units.
    Size getVisibleSize() const { return design_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Where the design area sits in the window, in pixels (borders around it).
    Rect getViewport() const;
    // A window pixel (origin bottom-left) to design units.
    Vec2 convertWindowToDesign(Vec2 windowPoint) const;

    // ---- parts ------------------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    TouchDispatcher& touchDispatcher() { return *touch_; }

    // Back to a fresh state: no scene, empty scheduler, action manager and main queue,
    // animation on, not ended, default resolution and interval.
    void resetForTesting();

private:
    Director();
    void applyPendingScene();
    void updateScale();

    std::shared_ptr<Scene> running_;
    std::shared_ptr<Scene> next_;
    Scheduler scheduler_;
    ActionManager actions_;
    std::unique_ptr<TouchDispatcher> touch_;
    float animationInterval_ = 1.0f / 60.0f;
    bool animating_ = true;
    bool ended_ = false;
    uint64_t frames_ = 0;
    Size design_{1280, 720};
    Size frame_{1280, 720};
    ResolutionPolicy policy_ = ResolutionPolicy::SHOW_ALL;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
};

}  // namespace engine
