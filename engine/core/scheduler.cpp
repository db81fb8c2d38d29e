/*
 * Calls node updates and then timers once per tick. Each node stores its index in both lists, so
 * it can be removed without a search; removal only nulls the entry, which keeps the other indexes
 * valid while a tick is looping. The gaps are closed at the end of the tick, when the stored
 * indexes are rewritten.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace engine {

// Each list holds raw pointers to live nodes: a node removes itself (its slot becomes null)
// when it is unscheduled or destroyed, and every call holds the node alive while it runs.

void Scheduler::add(std::vector<Node*>& list, Node* node, int& slot) {
    // A slot of 0 or more means the node is already listed, so adding twice is harmless.
    if (slot >= 0) {
        return;
    }
    slot = static_cast<int>(list.size());
    list.push_back(node);
}

void Scheduler::remove(std::vector<Node*>& list, int& slot, bool& dirty) {
    if (slot >= 0 && static_cast<size_t>(slot) < list.size()) {
        list[static_cast<size_t>(slot)] = nullptr;
        dirty = true;
    }
    slot = -1;
}

void Scheduler::addUpdate(Node* node) {
    add(updates_, node, node->schedulerSlots().update);
}

void Scheduler::removeUpdate(Node* node) {
    remove(updates_, node->schedulerSlots().update, updatesDirty_);
}

void Scheduler::addTimers(Node* node) {
    add(timerNodes_, node, node->schedulerSlots().timers);
}

void Scheduler::removeTimers(Node* node) {
    remove(timerNodes_, node->schedulerSlots().timers, timersDirty_);
}

void Scheduler::tick(float dt) {
    // Fixed before the loop: a node added by an update goes past this bound and waits for the next
    // tick. Indexing also survives the vector growing.
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        Node* node = updates_[i];
        if (node == nullptr || !node->ticksNow()) {
            continue;
        }
        // An update may drop the last reference to its own node; this one holds it until the call
        // returns.
        std::shared_ptr<Node> keep = node->weak_from_this().lock();
        node->update(dt);
    }
    // Read after the updates, so timers they add to new nodes already count this tick.
    const size_t timerCount = timerNodes_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Node* node = timerNodes_[i];
        if (node == nullptr) {
            continue;
        }
        std::shared_ptr<Node> keep = node->weak_from_this().lock();
        // A paused node keeps its timers, but their elapsed time stands still.
        if (node->ticksNow()) {
            runTimers(*node, dt);
        }
        auto& timers = node->timers();
        std::erase_if(timers, [](const Node::Timer& t) { return t.dead; });
        if (timers.empty()) {
            removeTimers(node);
        }
    }
    compactUpdates();
    compactTimers();
}

// A timer fires at most once per frame, so a long stall does not release a burst of calls.
void Scheduler::runTimers(Node& node, float dt) {
    auto& timers = node.timers();
    // Timers added by a callback start next tick. The vector must not shrink during this loop, so
    // cancelled ones are only marked dead and erased afterwards.
    const size_t count = timers.size();
    for (size_t i = 0; i < count; ++i) {
        Node::Timer& timer = timers[i];
        if (timer.dead) {
            continue;
        }
        timer.elapsed += dt;
        const float due = timer.firstDone || timer.delay <= 0 ? timer.interval : timer.delay;
        // The tolerance lets summed steps such as five times 0.1 reach 0.5 despite rounding.
        if (timer.elapsed + kTimeEpsilon < due) {
            continue;
        }
        const float sinceLast = static_cast<float>(timer.elapsed);
        // Carries the overshoot over, up to one interval: with 0.5 due and 1.7 elapsed, 0.5 is
        // kept and not 1.2.
        timer.elapsed = std::min<double>(timer.elapsed - due, timer.interval);
        if (timer.elapsed < 0) {
            timer.elapsed = 0;
        }
        timer.firstDone = true;
        // Checked before counting down, so a repeat count of 1 gives two calls.
        if (timer.repeatsLeft == 0) {
            timer.dead = true;
        } else if (timer.repeatsLeft != Node::kRepeatForever) {
            --timer.repeatsLeft;
        }
        // The callback may replace or cancel timers (the vector may grow): call a copy.
        Node::TimerCallback callback = timer.callback;
        callback(sinceLast);
    }
}

void Scheduler::compactUpdates() {
    if (!updatesDirty_) {
        return;
    }
    // [A, null, C] becomes [A, C], so C's slot must change from 2 to 1.
    std::erase(updates_, nullptr);
    for (size_t i = 0; i < updates_.size(); ++i) {
        updates_[i]->schedulerSlots().update = static_cast<int>(i);
    }
    updatesDirty_ = false;
}

void Scheduler::compactTimers() {
    if (!timersDirty_) {
        return;
    }
    std::erase(timerNodes_, nullptr);
    for (size_t i = 0; i < timerNodes_.size(); ++i) {
        timerNodes_[i]->schedulerSlots().timers = static_cast<int>(i);
    }
    timersDirty_ = false;
}

void Scheduler::clear() {
    for (Node* node : updates_) {
        if (node != nullptr) {
            // A stale slot would make a later add return without listing the node.
            node->schedulerSlots().update = -1;
        }
    }
    for (Node* node : timerNodes_) {
        if (node != nullptr) {
            node->schedulerSlots().timers = -1;
        }
    }
    updates_.clear();
    timerNodes_.clear();
    updatesDirty_ = timersDirty_ = false;
}

size_t Scheduler::updateCount() const {
    // Entries removed since the last compaction are still there as nulls, so the list's size would
    // be too high.
    return static_cast<size_t>(
        std::count_if(updates_.begin(), updates_.end(), [](Node* n) { return n != nullptr; }));
}

}  // namespace engine
