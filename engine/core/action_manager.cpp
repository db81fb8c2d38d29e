/*
 * Keeps a flat list of nodes that have actions and steps them once per tick. Each node stores its
 * own index in that list, or -1 when it is not listed, which makes adding and removing
 * constant-time. Removal during a tick only nulls the entry, and compact closes the gaps at the
 * end.
 */
#include "engine/core/action_manager.h"

#include <algorithm>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace engine {
namespace {

// A table keeps several timelines paused at a frame for the whole game; a node whose every
// action is idle is passed over without being held or visited.
bool allIdle(const std::vector<std::shared_ptr<Action>>& actions) {
    // all_of is true for an empty list; without this check tick would pass over such a node and
    // never unlist it.
    if (actions.empty()) {
        return false;
    }
    return std::all_of(actions.begin(), actions.end(),
                       [](const std::shared_ptr<Action>& a) { return a && a->isIdle(); });
}

}  // namespace

void ActionManager::addTarget(Node* node) {
    int& slot = node->schedulerSlots().actions;
    if (slot < 0) {
        slot = static_cast<int>(targets_.size());
        targets_.push_back(node);
    }
}

void ActionManager::removeTarget(Node* node) {
    int& slot = node->schedulerSlots().actions;
    if (slot >= 0 && static_cast<size_t>(slot) < targets_.size()) {
        targets_[static_cast<size_t>(slot)] = nullptr;
        dirty_ = true;
    }
    slot = -1;
}

void ActionManager::tick(float dt) {
    // Fixed up front, so nodes added by a callback wait for the next tick.
    const size_t count = targets_.size();
    for (size_t i = 0; i < count; ++i) {
        Node* node = targets_[i];
        if (node == nullptr || allIdle(node->actions())) {
            continue;
        }
        // Holds the node while its actions run: one may remove it from its parent.
        std::shared_ptr<Node> keep = node->weak_from_this().lock();
        auto& actions = node->actions();
        if (node->ticksNow()) {
            // Indexes stay valid only if the list does not shrink during this loop, so finished
            // actions are nulled here and erased afterwards.
            const size_t actionCount = actions.size();
            for (size_t a = 0; a < actionCount; ++a) {
                std::shared_ptr<Action> action = actions[a];
                if (!action) {
                    continue;
                }
                action->step(dt);
                // The step may have stopped or replaced this action; then the slot differs and
                // stop is not called from here.
                if (actions[a] == action && action->isDone()) {
                    actions[a] = nullptr;
                    action->stop();
                }
            }
        }
        std::erase(actions, nullptr);
        if (actions.empty()) {
            removeTarget(node);
        }
    }
    compact();
}

void ActionManager::compact() {
    if (!dirty_) {
        return;
    }
    std::erase(targets_, nullptr);
    for (size_t i = 0; i < targets_.size(); ++i) {
        // Entries have shifted: in [A, null, C], C moves from index 2 to 1.
        targets_[i]->schedulerSlots().actions = static_cast<int>(i);
    }
    dirty_ = false;
}

void ActionManager::clear() {
    for (Node* node : targets_) {
        if (node != nullptr) {
            node->schedulerSlots().actions = -1;
        }
    }
    targets_.clear();
    dirty_ = false;
}

size_t ActionManager::targetCount() const {
    return static_cast<size_t>(
        std::count_if(targets_.begin(), targets_.end(), [](Node* n) { return n != nullptr; }));
}

}  // namespace engine
