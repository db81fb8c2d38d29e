/*
 * Follows touches from start to end and decides which nodes hear of them. touchBegan collects the
 * candidates below a root in drawing order, asks them from the topmost down and keeps those that
 * claim the touch in live_. Moves and ends then look the touch up by id, so they reach only nodes
 * that claimed its start. Claimants are held weakly and locked while they are called, since a
 * handler may destroy nodes or call back into the dispatcher; for the same reason no loop runs
 * over live_ itself while handlers are called.
 */
#include "engine/input/touch.h"

#include <algorithm>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace engine {

bool TouchDispatcher::canReceive(const Node& node) {
    return node.isVisibleInTree() && !node.areListenersPaused() && node.handlesTouches();
}

TouchDispatcher::Live* TouchDispatcher::find(int id) {
    for (auto& live : live_) {
        if (live.id == id) {
            return &live;
        }
    }
    return nullptr;
}

// Walks the subtree in drawing order (children below zero, the node, the other children),
// skipping hidden subtrees; a node under a clipping ancestor that cuts the point off is no
// candidate.
void TouchDispatcher::collect(Node& node, const AffineTransform& parentToWorld, Vec2 point,
                              bool clippedOut, std::vector<Node*>& out) {
    if (!node.isVisible()) {
        return;
    }
    const AffineTransform toWorld = parentToWorld.concat(node.nodeToParentTransform());
    // A point cut off once stays cut off for everything below. The clipping node itself is still a
    // candidate, because only its children are cut.
    bool childrenClipped = clippedOut;
    if (!clippedOut && node.clipsChildren()) {
        const Vec2 local = toWorld.inverted().apply(point);
        childrenClipped = !node.clippingRect().containsPoint(local);
    }
    const auto& children = node.getChildren();
    size_t i = 0;
    // Relies on the children being sorted by z. With children at -1, 0 and 2 the order is -1, this
    // node, 0, 2; touchBegan reads it backwards and asks 2 first.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        collect(*children[i], toWorld, point, childrenClipped, out);
    }
    // Apart from clipping, the position is not tested here: onTouchBegan answers whether the node
    // takes the point.
    if (!clippedOut && !node.areListenersPaused() && node.handlesTouches()) {
        out.push_back(&node);
    }
    for (; i < children.size(); ++i) {
        collect(*children[i], toWorld, point, childrenClipped, out);
    }
}

void TouchDispatcher::touchBegan(int id, Vec2 point) {
    tell(Phase::Began, id, point);
    if (const auto& scene = Director::instance().runningScene()) {
        touchBegan(id, point, *scene);
    }
}

void TouchDispatcher::touchBegan(int id, Vec2 point, Node& root) {
    if (!enabled_) {
        return;
    }
    // The id is still live, so the earlier touch is cancelled for its claimants before the new one
    // takes over the id.
    if (find(id) != nullptr) {
        finish(id, point, true);
    }
    std::vector<Node*> drawn;
    AffineTransform toParentOfRoot;
    // The root may sit inside a larger tree, so the walk starts from its parent's world transform.
    // Clipping by ancestors above the root is not considered.
    if (root.getParent() != nullptr) {
        toParentOfRoot = root.getParent()->nodeToWorldTransform();
    }
    collect(root, toParentOfRoot, point, false, drawn);

    // Hold the candidates: a handler may remove nodes from the tree.
    std::vector<std::shared_ptr<Node>> candidates;
    candidates.reserve(drawn.size());
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        // A node that no shared_ptr owns yields null here and is passed over.
        if (auto held = (*it)->weak_from_this().lock()) {
            candidates.push_back(std::move(held));
        }
    }

    Live live{id, Touch{id, point, point, point}, {}};
    for (const auto& node : candidates) {
        // Asked again because a handler called earlier in this loop may have hidden or paused this
        // node.
        if (!canReceive(*node) || !node->onTouchBegan(live.touch)) {
            continue;
        }
        live.claimants.push_back(node);
        if (node->swallowsTouches()) {
            break;
        }
    }
    // A touch nobody claimed is not stored, so its moves and its end find nothing to do.
    if (!live.claimants.empty()) {
        live_.push_back(std::move(live));
    }
}

void TouchDispatcher::touchMoved(int id, Vec2 point) {
    tell(Phase::Moved, id, point);
    Live* live = find(id);
    if (live == nullptr) {
        return;
    }
    live->touch.previousLocation = live->touch.location;
    live->touch.location = point;
    // Copies, because a handler may end this touch or begin another, and either can invalidate
    // what live points to.
    const Touch touch = live->touch;
    const auto claimants = live->claimants;
    std::vector<Node*> dropped;
    for (const auto& weak : claimants) {
        auto node = weak.lock();
        if (!node) {
            continue;
        }
        if (canReceive(*node)) {
            node->onTouchMoved(touch);
        } else {
            // Told once, then dropped from the claimants: a node shown again before the touch ends
            // does not get it back.
            node->onTouchCancelled(touch);
            dropped.push_back(node.get());
        }
    }
    // Looked up afresh, since a handler may have ended the touch meanwhile.
    if (Live* again = find(id); again != nullptr && !dropped.empty()) {
        std::erase_if(again->claimants, [&](const std::weak_ptr<Node>& w) {
            auto n = w.lock();
            return !n || std::find(dropped.begin(), dropped.end(), n.get()) != dropped.end();
        });
    }
}

void TouchDispatcher::touchEnded(int id, Vec2 point) {
    tell(Phase::Ended, id, point);
    finish(id, point, false);
}

void TouchDispatcher::touchCancelled(int id, Vec2 point) {
    tell(Phase::Cancelled, id, point);
    finish(id, point, true);
}

void TouchDispatcher::finish(int id, Vec2 point, bool cancelled) {
    auto it = std::find_if(live_.begin(), live_.end(), [id](const Live& l) { return l.id == id; });
    if (it == live_.end()) {
        return;
    }
    // Taken out of live_ before any handler runs, so a handler that ends the same id again finds
    // nothing and no claimant is told twice.
    Live live = std::move(*it);
    live_.erase(it);
    live.touch.previousLocation = live.touch.location;
    live.touch.location = point;
    for (const auto& weak : live.claimants) {
        auto node = weak.lock();
        if (!node) {
            continue;
        }
        // A node hidden or paused since the touch began does not act on it.
        if (!cancelled && canReceive(*node)) {
            node->onTouchEnded(live.touch);
        } else {
            node->onTouchCancelled(live.touch);
        }
    }
}

void TouchDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (target == nullptr) {
        return;
    }
    target->pauseListeners(recursive);
    // Touches held by nodes that are now paused end for them, as cancelled.
    for (const Live& live : std::vector<Live>(live_)) {
        std::vector<std::shared_ptr<Node>> paused;
        for (const auto& weak : live.claimants) {
            if (auto node = weak.lock(); node && node->areListenersPaused()) {
                paused.push_back(node);
            }
        }
        // The paused nodes leave the stored touch before they are told, so that a cancel handler
        // which ends this touch does not cancel them a second time.
        if (Live* current = find(live.id)) {
            std::erase_if(current->claimants, [](const std::weak_ptr<Node>& w) {
                auto n = w.lock();
                return !n || n->areListenersPaused();
            });
        }
        for (const auto& node : paused) {
            node->onTouchCancelled(live.touch);
        }
    }
    std::erase_if(live_, [](const Live& l) { return l.claimants.empty(); });
}

void TouchDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (target != nullptr) {
        target->resumeListeners(recursive);
    }
}

void TouchDispatcher::setEnabled(bool enabled) {
    // Set before the cancels go out, so a touch that a cancel handler tries to begin is already
    // refused.
    enabled_ = enabled;
    if (!enabled) {
        // finish erases from live_, so the ids are gathered first and each is looked up again.
        std::vector<int> ids;
        for (const Live& live : live_) {
            ids.push_back(live.id);
        }
        for (int id : ids) {
            if (Live* live = find(id)) {
                finish(id, live->touch.location, true);
            }
        }
    }
}

// The pointers own nothing and are good only while something else keeps the nodes alive.
std::vector<Node*> TouchDispatcher::claimantsOf(int id) const {
    std::vector<Node*> nodes;
    for (const Live& live : live_) {
        if (live.id == id) {
            for (const auto& weak : live.claimants) {
                if (auto n = weak.lock()) {
                    nodes.push_back(n.get());
                }
            }
        }
    }
    return nodes;
}

// Forgets live touches without telling their claimants. The observer stays set.
void TouchDispatcher::clear() {
    live_.clear();
    enabled_ = true;
}

}  // namespace engine
