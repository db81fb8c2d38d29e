#pragma once
// The scene-graph node. Nodes are reference counted (std::shared_ptr); a parent owns its
// children and releases them with itself. The parent link is a plain, non-owning pointer that
// the parent clears when it lets a child go.
//
// A node's actions, scheduled update and timers run only while the node is part of the running
// scene ("running": between onEnter and onExit) and not paused. Removing a node with clean-up
// stops its actions, its update and its timers, and those of all its descendants.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

class Action;
struct Touch;
struct TouchListener;

// Creates a node of type T and runs its init(); nullptr when init() fails.
template <class T, class... A>
std::shared_ptr<T> create(A&&... args) {
    auto node = std::make_shared<T>(std::forward<A>(args)...);
    if (!node->init()) {
        return nullptr;
    }
    return node;
}

class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int kInvalidTag = -1;

    Node();
    virtual ~Node();

    // Copies this node's own attributes only (not children, parent, actions or schedules);
    // clone() builds on it.
    Node(const Node& other);
    Node& operator=(const Node&) = delete;

    static std::shared_ptr<Node> create() { return engine::create<Node>(); }
    virtual bool init() { return true; }

    // The type name shown in screen dumps and used by layout files ("Node", "Button", ...).
    virtual const char* typeName() const { return "Node"; }

    // Deep copy of the subtree: names, tags, geometry, properties, widget state, callbacks and
    // children, in order. Actions, schedules and the running state are not copied.
    std::shared_ptr<Node> clone() const;

    // ---- identity -------------------------------------------------------------------------
    const std::string& getName() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::any& getUserData() const { return userData_; }
    std::any& getUserData() { return userData_; }
    void setUserData(std::any data) { userData_ = std::move(data); }

    // ---- geometry -------------------------------------------------------------------------
    const Vec2& getPosition() const { return position_; }
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    const Size& getContentSize() const { return size_; }
    virtual void setContentSize(Size s) { size_ = s; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // The uniform scale; the x scale when the two differ.
    float getScale() const { return scaleX_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float getRotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    // The rectangle the node covers in its parent's space.
    Rect getBoundingBox() const;
    // Parent space <- node space.
    AffineTransform nodeToParentTransform() const;
    // World (scene) space <- node space.
    AffineTransform nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;

    // ---- look -----------------------------------------------------------------------------
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible) { visible_ = visible; }
    // Visible itself and through every ancestor.
    bool isVisibleInTree() const;
    uint8_t getOpacity() const { return opacity_; }
    void setOpacity(uint8_t opacity) { opacity_ = opacity; }
    const Color3B& getColor() const { return color_; }
    void setColor(Color3B c) { color_ = c; }
    // Whether descendants outside this node's bounds are cut off (and cannot be touched).
    virtual bool clipsChildren() const { return false; }
    // The area that clipping keeps, in this node's space (its own bounds by default).
    virtual Rect clippingRect() const { return {0, 0, size_.width, size_.height}; }

    // ---- tree -----------------------------------------------------------------------------
    // Children are kept in drawing order: by local z-order, then by order of addition.
    void addChild(std::shared_ptr<Node> child);
    void addChild(std::shared_ptr<Node> child, int localZOrder);
    void addChild(std::shared_ptr<Node> child, int localZOrder, int tag);
    void addChild(std::shared_ptr<Node> child, int localZOrder, const std::string& name);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    void removeChild(const std::shared_ptr<Node>& child, bool cleanup = true);
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    void removeAllChildrenWithCleanup(bool cleanup);
    // Removes those of `leaving` that are children of this node, in one pass over the
    // children (removing them one by one moves the rest of the children once for each).
    void removeChildren(std::span<Node* const> leaving, bool cleanup = true);

    Node* getParent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);

    // Direct children only.
    std::shared_ptr<Node> getChildByName(std::string_view name) const;
    std::shared_ptr<Node> getChildByTag(int tag) const;
    // A name path such as "bg/ok": each segment names a descendant of the node the previous
    // segment found (nearest first, breadth-first). An empty path is this node itself.
    std::shared_ptr<Node> findByPath(std::string_view path) const;
    template <class T>
    std::shared_ptr<T> findAs(std::string_view path) const {
        return std::dynamic_pointer_cast<T>(findByPath(path));
    }
    // The names of the named nodes from the root down to this node, joined by '/' (a path
    // findByPath takes from the root; for logs and failure messages).
    std::string pathFromRoot() const;

    // ---- life cycle -----------------------------------------------------------------------
    bool isRunning() const { return running_; }
    // Called when the node joins / leaves the running scene (propagates to children).
    virtual void onEnter();
    virtual void onExit();
    // Stops actions, the update and timers of this node and its subtree.
    virtual void cleanup();

    // Pauses this node's actions, update and timers (not its children's).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }

    // ---- actions --------------------------------------------------------------------------
    // Runs the action on this node; returns it (so the caller can stop it later).
    std::shared_ptr<Action> runAction(std::shared_ptr<Action> action);
    void stopAction(const std::shared_ptr<Action>& action);
    void stopAllActions();
    void stopActionByTag(int tag);
    std::shared_ptr<Action> getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- scheduling -----------------------------------------------------------------------
    // update(dt) runs once per frame while scheduled.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return updateScheduled_; }
    virtual void update(float dt);

    using TimerCallback = std::function<void(float dt)>;
    // Calls back every `interval` seconds (0: every frame), `repeat` extra times after the first
    // (kRepeatForever: no end), the first time after `delay`. A key already in use is replaced.
    static constexpr unsigned kRepeatForever = ~0u;
    void schedule(TimerCallback callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(TimerCallback callback, float interval, const std::string& key) {
        schedule(std::move(callback), interval, kRepeatForever, 0.0f, key);
    }
    void scheduleOnce(TimerCallback callback, float delay, const std::string& key) {
        schedule(std::move(callback), 0.0f, 0, delay, key);
    }
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // ---- touch ----------------------------------------------------------------------------
    // A plain listener for nodes that are not widgets (a layer that swallows touches below a
    // dialog, say). Widgets handle their own touches.
    void setTouchListener(std::shared_ptr<TouchListener> listener);
    const std::shared_ptr<TouchListener>& getTouchListener() const { return touchListener_; }
    // Paused listeners receive nothing (see TouchDispatcher::pauseEventListenersForTarget).
    bool areListenersPaused() const { return listenersPaused_; }
    // Pauses or resumes the listeners of this node and, when `recursive`, of every node below
    // it now (a node added later listens).
    void pauseListeners(bool recursive);
    void resumeListeners(bool recursive);
    // How many live nodes have their listeners paused. None means a resume has nothing to do:
    // most server replies lift an input lock that is not on, so a resume stops walking the
    // tree once it has lifted them all.
    static size_t countWithListenersPaused();

    // Called by the dispatcher, in node space coordinates already resolved by the touch.
    // Returns true to claim the touch (it then receives its moves and its end).
    virtual bool handlesTouches() const;
    virtual bool onTouchBegan(const Touch& touch);
    virtual void onTouchMoved(const Touch& touch);
    virtual void onTouchEnded(const Touch& touch);
    virtual void onTouchCancelled(const Touch& touch);
    // Whether the touch should stop at this node once it claimed it.
    virtual bool swallowsTouches() const;

    // Internal bookkeeping of the scheduler and action manager.
    struct SchedulerSlots {
        int update = -1;
        int timers = -1;
        int actions = -1;
    };
    SchedulerSlots& schedulerSlots() { return slots_; }
    struct Timer {
        std::string key;
        TimerCallback callback;
        float interval = 0;
        float delay = 0;
        unsigned repeatsLeft = 0;
        double elapsed = 0;
        bool firstDone = false;
        bool dead = false;
    };
    std::vector<Timer>& timers() { return timers_; }
    std::vector<std::shared_ptr<Action>>& actions() { return actions_; }
    bool ticksNow() const { return running_ && !paused_; }

protected:
    // Creates an empty copy of this node's own attributes; each subclass returns its own type
    // (return std::make_shared<Self>(*this)).
    virtual std::shared_ptr<Node> cloneSelf() const;
    // Called on the copy after its children were cloned, with the original, so that a widget
    // can re-point its references to children (list items, pages, stencils).
    virtual void afterChildrenCloned(const Node& original);

    // Called after a child joined or left this node.
    virtual void onChildAdded(Node* /*child*/) {}
    virtual void onChildRemoved(Node* /*child*/) {}

private:
    void letGo(std::span<const std::shared_ptr<Node>> detached, bool doCleanup);
    void insertChild(std::shared_ptr<Node> child, int localZOrder);
    void detachChild(size_t index, bool cleanup);
    void sortChildren();
    // The walks of pauseListeners and resumeListeners.
    size_t pauseListenersBelow(bool recursive);
    void resumeListenersBelow(bool recursive, size_t& stillPaused);

    std::string name_;
    int tag_ = kInvalidTag;
    std::any userData_;
    Vec2 position_;
    Vec2 anchor_;
    Size size_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;

    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;

    bool running_ = false;
    bool paused_ = false;
    bool updateScheduled_ = false;
    bool listenersPaused_ = false;
    std::shared_ptr<TouchListener> touchListener_;
    std::vector<std::shared_ptr<Action>> actions_;
    std::vector<Timer> timers_;
    SchedulerSlots slots_;
};

}  // namespace engine
