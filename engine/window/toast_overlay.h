#pragma once
// Toasts: short notices shown above the scene for a few seconds each, then gone. The host
// posts them (from any thread); the window advances them once a frame and draws the ones
// shown. Headless runs post too, but nothing advances them: the waiting line is capped, so an
// unseen client does not pile them up.
//
// At most kMaxShown toasts are shown at once, stacked with the newest at the bottom; the others
// wait their turn in arrival order. Each fades in, stays, and fades out within kShowSeconds. A
// text that is already shown or waiting is not queued again (a repeated failure would otherwise
// fill the screen with the same line).

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

struct ShownToast {
    std::string text;
    float opacity = 1.0f;  // 0..1, for the fades
    int slot = 0;          // 0 the bottom line, counting upward
};

class ToastOverlay {
public:
    static constexpr float kShowSeconds = 3.0f;
    static constexpr float kFadeSeconds = 0.25f;
    static constexpr size_t kMaxShown = 3;
    static constexpr size_t kMaxWaiting = 16;

    // The overlay of the process, which the host posts to and the window draws.
    static ToastOverlay& instance();

    ToastOverlay() = default;
    ToastOverlay(const ToastOverlay&) = delete;
    ToastOverlay& operator=(const ToastOverlay&) = delete;

    // Queues a toast; an empty text, or one already shown or waiting, is ignored. When the line
    // is full the oldest waiting toast gives way to the new one.
    void post(std::string text);
    // Moves time on by dt seconds: shown toasts age and go when their time is up, and waiting
    // ones take the free places.
    void advance(float dt);

    std::vector<ShownToast> shown() const;
    size_t waitingCount() const;
    void clear();

private:
    struct Toast {
        std::string text;
        float age = 0;  // seconds shown so far
    };
    void fillFreePlacesLocked();

    mutable std::mutex mutex_;
    std::deque<Toast> shown_;  // oldest first
    std::deque<std::string> waiting_;
};

}  // namespace engine
