/*
 * Keeps waiting texts and shown toasts in two queues under one mutex. post only adds to the
 * waiting queue; advance ages the shown toasts, drops the expired and fills their places, so a new
 * text appears at the next advance at the earliest. shown returns copies, so drawing holds no
 * lock.
 */
#include "engine/window/toast_overlay.h"

#include <algorithm>

namespace engine {

ToastOverlay& ToastOverlay::instance() {
    static ToastOverlay overlay;
    return overlay;
}

void ToastOverlay::post(std::string text) {
    if (text.empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    const bool alreadyShown = std::any_of(shown_.begin(), shown_.end(),
                                          [&](const Toast& toast) { return toast.text == text; });
    if (alreadyShown || std::find(waiting_.begin(), waiting_.end(), text) != waiting_.end()) {
        return;
    }
    if (waiting_.size() >= kMaxWaiting) {
        waiting_.pop_front();
    }
    waiting_.push_back(std::move(text));
}

void ToastOverlay::advance(float dt) {
    // Written as a negation so that NaN is caught too.
    if (!(dt > 0.0f)) {
        dt = 0.0f;  // a clock that stood still (or went back) ages nothing
    }
    std::lock_guard lock(mutex_);
    for (Toast& toast : shown_) {
        toast.age += dt;
    }
    std::erase_if(shown_, [](const Toast& toast) { return toast.age >= kShowSeconds; });
    fillFreePlacesLocked();
}

// The caller must hold mutex_; locking it again here would deadlock.
void ToastOverlay::fillFreePlacesLocked() {
    while (shown_.size() < kMaxShown && !waiting_.empty()) {
        shown_.push_back({std::move(waiting_.front()), 0.0f});
        waiting_.pop_front();
    }
}

std::vector<ShownToast> ToastOverlay::shown() const {
    std::lock_guard lock(mutex_);
    std::vector<ShownToast> result;
    result.reserve(shown_.size());
    for (size_t i = 0; i < shown_.size(); ++i) {
        const Toast& toast = shown_[i];
        const float fadeIn = toast.age / kFadeSeconds;
        const float fadeOut = (kShowSeconds - toast.age) / kFadeSeconds;
        // At age 0.125 the opacity is 0.5, at 2.875 again 0.5, and between the fades it is 1.
        const float opacity = std::clamp(std::min(fadeIn, fadeOut), 0.0f, 1.0f);
        result.push_back({toast.text, opacity, static_cast<int>(shown_.size() - 1 - i)});
    }
    return result;
}

size_t ToastOverlay::waitingCount() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

void ToastOverlay::clear() {
    std::lock_guard lock(mutex_);
    shown_.clear();
    waiting_.clear();
}

}  // namespace engine
