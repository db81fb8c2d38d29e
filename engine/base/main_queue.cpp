#include "engine/base/main_queue.h"

namespace engine {

MainQueue& MainQueue::instance() {
    static MainQueue queue;
    return queue;
}

void MainQueue::post(Task task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

// Most frames find the queue empty; an empty vector costs no allocation to swap in.
size_t MainQueue::drain() {
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
    }
    for (auto& task : batch) {
        task();
    }
    return batch.size();
}

size_t MainQueue::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

void MainQueue::clear() {
    std::lock_guard lock(mutex_);
    tasks_.clear();
}

void runOnMainThread(MainQueue::Task task) {
    MainQueue::instance().post(std::move(task));
}

}  // namespace engine
