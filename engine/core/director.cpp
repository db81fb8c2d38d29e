/*
 * Owns the running scene and drives everything that happens in a frame. mainLoop measures real
 * time and passes it to advance, which applies a pending scene and then runs the queue, the
 * scheduler and the actions in that order. Scene changes requested through replaceScene wait in
 * next_ for the following frame. The screen part derives its scales from the frame and design
 * sizes, so each setter must end in updateScale.
 */
#include "engine/core/director.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/core/scene.h"
#include "engine/input/touch.h"

namespace engine {

Director& Director::instance() {
    static Director director;
    return director;
}

Director::Director() : touch_(std::make_unique<TouchDispatcher>()) {
    updateScale();
}

Director::~Director() {
    // Nodes that outlive the director must not call back into its lists.
    scheduler_.clear();
    actions_.clear();
    next_.reset();
    running_.reset();
}

void Director::runWithScene(std::shared_ptr<Scene> scene) {
    if (!scene) {
        log("Director: runWithScene with no scene");
        return;
    }
    if (running_) {
        running_->onExit();
        running_->cleanup();
    }
    running_ = std::move(scene);
    // Cleared before onEnter, so a replaceScene called from there stays pending for the next
    // frame.
    next_.reset();
    running_->onEnter();
}

void Director::replaceScene(std::shared_ptr<Scene> scene) {
    // With nothing running there is no scene to protect, so the switch is immediate. Otherwise the
    // latest request wins.
    if (!running_) {
        runWithScene(std::move(scene));
        return;
    }
    next_ = std::move(scene);
}

void Director::applyPendingScene() {
    if (next_) {
        std::shared_ptr<Scene> next = std::move(next_);
        next_.reset();
        runWithScene(std::move(next));
    }
}

bool Director::advance(float dt) {
    // Returns before anything else, so a pending scene and queued work also wait.
    if (!animating_) {
        return false;
    }
    dt = std::max(0.0f, dt);
    applyPendingScene();
    MainQueue::instance().drain();
    scheduler_.tick(dt);
    actions_.tick(dt);
    ++frames_;
    return true;
}

void Director::mainLoop() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    while (!ended_) {
        const auto interval = std::chrono::duration<double>(animationInterval_);
        const auto now = Clock::now();
        const float dt = std::chrono::duration<float>(now - last).count();
        // Updated even while animation is stopped, so the first step after resuming does not
        // include the whole pause.
        last = now;
        advance(dt);  // while animation is stopped this only keeps the loop alive for end()
        // Counted from the frame's start, so work time is part of the interval; after a slow frame
        // the sleep returns at once.
        const auto nextFrame = now + std::chrono::duration_cast<Clock::duration>(interval);
        std::this_thread::sleep_until(nextFrame);
    }
}

void Director::setAnimationInterval(float seconds) {
    if (seconds > 0) {
        animationInterval_ = seconds;
    }
}

void Director::setDesignResolution(float width, float height, ResolutionPolicy policy) {
    // Both sizes must be positive, since updateScale divides by them.
    if (width <= 0 || height <= 0) {
        log("Director: design resolution %gx%g ignored", width, height);
        return;
    }
    design_ = {width, height};
    policy_ = policy;
    updateScale();
}

void Director::setFrameSize(float width, float height) {
    if (width <= 0 || height <= 0) {
        log("Director: window size %gx%g ignored", width, height);
        return;
    }
    frame_ = {width, height};
    updateScale();
}

void Director::updateScale() {
    scaleX_ = frame_.width / design_.width;
    scaleY_ = frame_.height / design_.height;
    if (policy_ == ResolutionPolicy::SHOW_ALL) {
        // A 1600 x 720 window gives 1.25 and 1, so both become 1 and the viewport starts at x =
        // 160.
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
    }
}

Rect Director::getViewport() const {
    const float w = design_.width * scaleX_;
    const float h = design_.height * scaleY_;
    return {(frame_.width - w) / 2, (frame_.height - h) / 2, w, h};
}

Vec2 Director::convertWindowToDesign(Vec2 windowPoint) const {
    const Rect vp = getViewport();
    // Undoes the viewport: in that window, x = 800 maps to 640. Points in the borders fall outside
    // the design area.
    return {(windowPoint.x - vp.origin.x) / scaleX_, (windowPoint.y - vp.origin.y) / scaleY_};
}

void Director::resetForTesting() {
    touch_->clear();
    // Moved out first, so exit handlers find no running scene.
    std::shared_ptr<Scene> old = std::move(running_);
    running_.reset();
    next_.reset();
    if (old) {
        old->onExit();
        old->cleanup();
    }
    old.reset();
    scheduler_.clear();
    actions_.clear();
    MainQueue::instance().clear();
    animationInterval_ = 1.0f / 60.0f;
    animating_ = true;
    ended_ = false;
    frames_ = 0;
    design_ = {1280, 720};
    frame_ = {1280, 720};
    policy_ = ResolutionPolicy::SHOW_ALL;
    updateScale();
}

}  // namespace engine
