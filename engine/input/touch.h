#pragma once
// Touch input. A touch begins at a point, may move, and ends or is cancelled. The dispatcher
// offers a new touch to the nodes of the running scene in reverse drawing order (topmost
// first); the first that claims it (and every non-swallowing claimant above it) receives its
// moves and its end. A node gets nothing while it or an ancestor is hidden, while its
// listeners are paused, or (widgets) while it or a widget ancestor is disabled or it is not
// touchable; a clipping ancestor cuts off points outside its bounds.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;       // current point, design units (world space)
    Vec2 startLocation;  // where it began
    Vec2 previousLocation;
};

// A listener for plain nodes. onBegan returns true to claim the touch.
struct TouchListener {
    std::function<bool(const Touch&, Node*)> onBegan;
    std::function<void(const Touch&, Node*)> onMoved;
    std::function<void(const Touch&, Node*)> onEnded;
    std::function<void(const Touch&, Node*)> onCancelled;
    bool swallowTouches = true;
};

class TouchDispatcher {
public:
    // The root defaults to the director's running scene.
    void touchBegan(int id, Vec2 point);
    void touchMoved(int id, Vec2 point);
    void touchEnded(int id, Vec2 point);
    void touchCancelled(int id, Vec2 point);
    void touchBegan(int id, Vec2 point, Node& root);

    // Told every touch given to the four calls above without a root, before it is handled
    // (a session recording keeps them). Empty: nobody is told.
    enum class Phase { Began, Moved, Ended, Cancelled };
    using Observer = std::function<void(Phase phase, int id, Vec2 point)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Pauses (resumes) the listeners of a node, and with `recursive` those of its whole
    // subtree. A touch already claimed by a paused node is cancelled for it.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);

    // All touch input on or off (requests that wait for the server turn it off).
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The nodes that hold a live touch of this id (for tests and debugging).
    std::vector<Node*> claimantsOf(int id) const;
    void clear();

    // Whether a node can receive touches now (visibility chain, pause, enabled, touchable),
    // ignoring position.
    static bool canReceive(const Node& node);

private:
    struct Live {
        int id;
        Touch touch;
        std::vector<std::weak_ptr<Node>> claimants;
    };
    Live* find(int id);
    void finish(int id, Vec2 point, bool cancelled);
    void collect(Node& node, const AffineTransform& parentToWorld, Vec2 point, bool clippedOut,
                 std::vector<Node*>& out);

    void tell(Phase phase, int id, Vec2 point) const {
        if (observer_) {
            observer_(phase, id, point);
        }
    }

    std::vector<Live> live_;
    bool enabled_ = true;
    Observer observer_;
};

}  // namespace engine
