#pragma once
// A thread-safe queue of work for the main thread. Any thread may post; the director drains
// the queue once per frame, in arrival order. Work posted while draining runs next frame, so
// one frame never spins on work that keeps re-posting itself.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainQueue {
public:
    using Task = std::function<void()>;

    static MainQueue& instance();

    void post(Task task);
    // Runs every task queued before the call; returns how many ran.
    size_t drain();
    size_t pending() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
};

// Shorthand for MainQueue::instance().post(task).
void runOnMainThread(MainQueue::Task task);

}  // namespace engine
