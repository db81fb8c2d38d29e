/*
 * Keeps a tree of shared nodes in drawing order and passes entering, leaving and clean-up down
 * through it. Additions meet in insertChild, which refuses a second parent or a cycle; removals go
 * through detachChild or letGo, which run exit, clean-up and unlinking in that order. Actions,
 * timers and the update flag are stored here, while the Director's scheduler and action manager
 * are told of the node once it has something to run. Stopped actions and cancelled timers stay in
 * their vectors as empty or dead entries, so positions hold during a walk. A shared count of nodes
 * with paused listeners lets a resume end early.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <atomic>
#include <boost/container/small_vector.hpp>
#include <cmath>
#include <numbers>
#include <span>

#include "engine/base/log.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/input/touch.h"

namespace engine {
namespace {

// Starts at 1 and is not atomic, so nodes are to be made and reordered on one thread.
uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// Atomic, though nodes live on the main thread: it costs nothing here (one update per walk),
// and a node released on another thread cannot make a resume skip a node still paused.
std::atomic<size_t> nodesWithListenersPaused{0};

// Paths and searches are short and run for nearly every widget a message touches: both keep
// their parts on the stack unless they grow past what a layout's paths and trees need.
using PathParts = boost::container::small_vector<std::string_view, 8>;

// The parts are views into `path`, whose text must outlive them. Empty segments are dropped:
// "/bg//ok/" gives "bg" and "ok".
PathParts splitPath(std::string_view path) {
    PathParts parts;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        // Without a slash the length is npos, which substr cuts to the rest of the string.
        const std::string_view part = path.substr(0, slash);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// The nearest descendant (breadth-first) that has the first name and, below it, the rest of
// the path, so "bg/ok" finds the "ok" of "bg" even when it sits inside an unnamed panel, and
// still finds it when an earlier "bg" (another dialog's) has no "ok". Where the nearest "bg"
// holds the rest, that is the answer, as a name-by-name search would give.
std::shared_ptr<Node> findAlong(const Node& from, std::span<const std::string_view> names) {
    // `names` must not be empty. `from` itself is not compared, only what lies below it.
    boost::container::small_vector<const Node*, 64> queue{&from};
    // Goes by index because push_back may move the queue's storage and would invalidate iterators.
    for (size_t next = 0; next < queue.size(); ++next) {
        const Node* node = queue[next];
        for (const auto& child : node->getChildren()) {
            if (child->getName() == names.front()) {
                if (names.size() == 1) {
                    return child;
                }
                // Looks for the remaining names below this match alone. A miss falls through, so
                // the search goes on to later nodes with the same name.
                if (auto found = findAlong(*child, names.subspan(1))) {
                    return found;
                }
            }
            // Matches are queued too: a node of the same name deeper down may hold the rest of the
            // path.
            queue.push_back(child.get());
        }
    }
    return nullptr;
}

}  // namespace

Node::Node() : orderOfArrival_(nextArrival()) {}

void Node::pauseListeners(bool recursive) {
    // Adds just the nodes newly paused. Pausing a node twice therefore counts once, and a single
    // resume lifts it.
    nodesWithListenersPaused.fetch_add(pauseListenersBelow(recursive), std::memory_order_relaxed);
}

// Returns how many nodes it paused that were not paused yet.
size_t Node::pauseListenersBelow(bool recursive) {
    // Must be read before the flag is set, or the node would never be counted.
    size_t paused = listenersPaused_ ? 0 : 1;
    listenersPaused_ = true;
    if (recursive) {
        for (const auto& child : children_) {
            paused += child->pauseListenersBelow(true);
        }
    }
    return paused;
}

// Works on a local count and subtracts what it lifted. With 3 nodes paused overall and 2 of them
// in this subtree, stillPaused goes from 3 to 1 and 2 is taken off. Storing the 1 instead could
// overwrite a decrement made meanwhile by a destructor on another thread.
void Node::resumeListeners(bool recursive) {
    const size_t before = nodesWithListenersPaused.load(std::memory_order_relaxed);
    size_t stillPaused = before;
    resumeListenersBelow(recursive, stillPaused);
    nodesWithListenersPaused.fetch_sub(before - stillPaused, std::memory_order_relaxed);
}

// `stillPaused` counts the paused nodes left anywhere; once it is 0 the rest of the tree has
// nothing to lift.
void Node::resumeListenersBelow(bool recursive, size_t& stillPaused) {
    if (stillPaused == 0) {
        return;
    }
    if (listenersPaused_) {
        listenersPaused_ = false;
        --stillPaused;
    }
    if (recursive) {
        for (const auto& child : children_) {
            child->resumeListenersBelow(true, stillPaused);
            if (stillPaused == 0) {
                return;
            }
        }
    }
}

size_t Node::countWithListenersPaused() {
    // Relaxed order is enough: the number stands alone and no other data is read on the strength
    // of it.
    return nodesWithListenersPaused.load(std::memory_order_relaxed);
}

// Fields left out of the list take their defaults. That matters for slots_ (-1, so the copy's
// destructor does not withdraw the original's registrations) and for listenersPaused_ (false, so
// the shared count stays right). The touch listener is shared with the original, not duplicated.
Node::Node(const Node& other)
    : std::enable_shared_from_this<Node>(other),
      name_(other.name_),
      tag_(other.tag_),
      userData_(other.userData_),
      position_(other.position_),
      anchor_(other.anchor_),
      size_(other.size_),
      scaleX_(other.scaleX_),
      scaleY_(other.scaleY_),
      rotation_(other.rotation_),
      visible_(other.visible_),
      opacity_(other.opacity_),
      color_(other.color_),
      localZOrder_(other.localZOrder_),
      orderOfArrival_(nextArrival()),
      touchListener_(other.touchListener_) {}

Node::~Node() {
    // Keeps the count to live nodes; without this, later resumes would go on looking for a node
    // that is gone.
    if (listenersPaused_) {
        nodesWithListenersPaused.fetch_sub(1, std::memory_order_relaxed);
    }
    // A caller of runAction may still hold the action, which can then outlive this node, so it is
    // stopped first.
    for (auto& action : actions_) {
        if (action) {
            action->stop();
        }
    }
    Director& director = Director::instance();
    // A slot below 0 means not registered. Registration passes a plain pointer to this node, so it
    // has to be withdrawn before the memory goes.
    if (slots_.update >= 0) {
        director.scheduler().removeUpdate(this);
    }
    if (slots_.timers >= 0) {
        director.scheduler().removeTimers(this);
    }
    if (slots_.actions >= 0) {
        director.actionManager().removeTarget(this);
    }
    // A child held elsewhere survives its parent; its link must not point at a destroyed node.
    for (auto& child : children_) {
        child->parent_ = nullptr;
    }
}

std::shared_ptr<Node> Node::cloneSelf() const {
    return std::make_shared<Node>(*this);
}

void Node::afterChildrenCloned(const Node&) {}

std::shared_ptr<Node> Node::clone() const {
    std::shared_ptr<Node> copy = cloneSelf();
    copy->children_.reserve(children_.size());
    for (const auto& child : children_) {
        std::shared_ptr<Node> childCopy = child->clone();
        // Linked directly, not through insertChild: the source order is already sorted, and
        // neither onEnter nor onChildAdded is to run. The copies get rising arrival numbers in the
        // same order, so a later sort keeps it.
        childCopy->parent_ = copy.get();
        copy->children_.push_back(std::move(childCopy));
    }
    // Runs last, when the copy's children stand at the same indexes as the original's and have had
    // their own call.
    copy->afterChildrenCloned(*this);
    return copy;
}

// ---- geometry ---------------------------------------------------------------------------------

AffineTransform Node::nodeToParentTransform() const {
    const float radians = rotation_ * std::numbers::pi_v<float> / 180.0f;
    // Skips the trigonometry for unrotated nodes and gives them exact values.
    const float cosR = rotation_ == 0.0f ? 1.0f : std::cos(radians);
    const float sinR = rotation_ == 0.0f ? 0.0f : std::sin(radians);
    AffineTransform t;
    t.a = scaleX_ * cosR;
    // The minus sign makes positive angles clockwise with y up: at 90 degrees and scale 1, (1, 0)
    // maps to (0, -1), so right turns to down.
    t.b = -scaleX_ * sinR;
    t.c = scaleY_ * sinR;
    t.d = scaleY_ * cosR;
    const float ax = anchor_.x * size_.width;
    const float ay = anchor_.y * size_.height;
    // Chosen so that the anchor lands on the position. With size 100 x 40, anchor (0.5, 0.5),
    // scale 2 and position (200, 100): tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 20 = 60, so the
    // point (50, 20) maps to (200, 100).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        // The parent's transform is applied after what has been gathered so far, hence it is the
        // outer one. Nothing is cached, so setters have no matrix to invalidate, but each call
        // walks up to the root.
        t = p->nodeToParentTransform().concat(t);
    }
    return t;
}

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const {
    // If this node or an ancestor is scaled to zero, inverted() yields the identity and the world
    // point comes back unchanged.
    return nodeToWorldTransform().inverted().apply(worldPoint);
}

Rect Node::getBoundingBox() const {
    const AffineTransform t = nodeToParentTransform();
    // All four corners are needed because rotation can make any of them the extreme: a 100 x 40
    // node turned by 90 degrees covers 40 x 100. Children outside the node's bounds are not
    // included.
    const Vec2 corners[] = {t.apply({0, 0}), t.apply({size_.width, 0}), t.apply({0, size_.height}),
                            t.apply({size_.width, size_.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->visible_) {
            return false;
        }
    }
    return true;
}

// ---- tree -------------------------------------------------------------------------------------

void Node::addChild(std::shared_ptr<Node> child) {
    if (child) {
        // Read before the call: the order in which arguments are set up is not fixed, so the move
        // could empty `child` first.
        const int z = child->localZOrder_;
        insertChild(std::move(child), z);
    }
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder) {
    insertChild(std::move(child), localZOrder);
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder, int tag) {
    if (child) {
        // Set before the insertion so that onEnter and onChildAdded see it. It stays set when
        // insertChild refuses the child.
        child->tag_ = tag;
    }
    insertChild(std::move(child), localZOrder);
}

void Node::addChild(std::shared_ptr<Node> child, int localZOrder, const std::string& name) {
    if (child) {
        // As with the tag, but here the log lines of a refused insertion show the new name too.
        child->name_ = name;
    }
    insertChild(std::move(child), localZOrder);
}

void Node::insertChild(std::shared_ptr<Node> child, int localZOrder) {
    if (!child) {
        log("Node: addChild with no child (parent \"%s\")", name_.c_str());
        return;
    }
    // A child has to be removed from its old parent first; it is not moved over.
    if (child->parent_ != nullptr || child.get() == this) {
        log("Node: \"%s\" already has a parent; not added to \"%s\"", child->name_.c_str(),
            name_.c_str());
        return;
    }
    // An ancestor added as a child would close a loop: the walks along parent_ would not end, and
    // the shared pointers would keep the ring alive.
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        if (p == child.get()) {
            log("Node: \"%s\" is an ancestor of \"%s\"; not added", child->name_.c_str(),
                name_.c_str());
            return;
        }
    }
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival();
    child->parent_ = this;
    // upper_bound places the child after its equals, matching its fresh arrival number: adding z 0
    // to children with z 0, 0, 5 gives index 2.
    auto at =
        std::upper_bound(children_.begin(), children_.end(), localZOrder,
                         [](int z, const std::shared_ptr<Node>& c) { return z < c->localZOrder_; });
    // `child` is empty after the move below, so the plain pointer is kept for the calls that
    // follow.
    Node* raw = child.get();
    children_.insert(at, std::move(child));
    // Comes after linking and inserting, so the child's onEnter already finds its parent and
    // siblings.
    if (running_) {
        raw->onEnter();
    }
    onChildAdded(raw);
}

// Even an unchanged z gives a new arrival number, which moves the node in front of siblings with
// equal z. Without a parent there is nothing to sort, and insertChild assigns a number later.
void Node::setLocalZOrder(int z) {
    localZOrder_ = z;
    if (parent_ != nullptr) {
        orderOfArrival_ = nextArrival();
        parent_->sortChildren();
    }
}

void Node::sortChildren() {
    // (z, arrival) orders strictly: no two children share an arrival number.
    std::sort(children_.begin(), children_.end(), [](const auto& l, const auto& r) {
        if (l->localZOrder_ != r->localZOrder_) {
            return l->localZOrder_ < r->localZOrder_;
        }
        return l->orderOfArrival_ < r->orderOfArrival_;
    });
}

void Node::detachChild(size_t index, bool doCleanup) {
    std::shared_ptr<Node> child = children_[index];  // alive until we are done with it
    // Exit and clean-up run while the child is still linked, so its handlers can reach the parent.
    if (child->running_) {
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    // onExit or cleanup may have rearranged the children; find it again.
    auto it = std::find(children_.begin(), children_.end(), child);
    // If a handler has already removed the child, the unlinking and onChildRemoved have been done
    // and are not repeated.
    if (it != children_.end()) {
        children_.erase(it);
        child->parent_ = nullptr;
        onChildRemoved(child.get());
    }
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (parent_ != nullptr) {
        parent_->removeChild(this, doCleanup);  // may release this node: touch nothing after
    }
}

void Node::removeChild(const std::shared_ptr<Node>& child, bool doCleanup) {
    removeChild(child.get(), doCleanup);
}

void Node::removeChild(Node* child, bool doCleanup) {
    // A node that is not a direct child is ignored without a message.
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) {
            detachChild(i, doCleanup);
            return;
        }
    }
}

void Node::removeChildByName(const std::string& name, bool doCleanup) {
    // Takes the first match in drawing order; further children of that name stay.
    if (auto child = getChildByName(name)) {
        removeChild(child.get(), doCleanup);
    }
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (auto child = getChildByTag(tag)) {
        removeChild(child.get(), doCleanup);
    }
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    std::vector<std::shared_ptr<Node>> leaving;
    // Handlers called by letGo find an empty list and may add children to it without disturbing
    // the loop over `leaving`.
    leaving.swap(children_);
    letGo(leaving, doCleanup);
}

// Children already out of the list: each leaves the scene, is cleaned up if asked, and is told
// it has no parent; this node hears of each.
void Node::letGo(std::span<const std::shared_ptr<Node>> detached, bool doCleanup) {
    // The caller's container keeps the children alive through their callbacks. parent_ is cleared
    // after exit and clean-up, which may still need it.
    for (const auto& child : detached) {
        if (child->running_) {
            child->onExit();
        }
        if (doCleanup) {
            child->cleanup();
        }
        child->parent_ = nullptr;
        onChildRemoved(child.get());
    }
}

// Like removeAllChildrenWithCleanup, the leaving children are out of the list before any of
// them hears of it.
void Node::removeChildren(std::span<Node* const> leaving, bool doCleanup) {
    // Sorted for the binary search below. Pointers that are not children match nothing, and
    // duplicates do no harm.
    std::vector<Node*> sorted(leaving.begin(), leaving.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::shared_ptr<Node>> detached;
    detached.reserve(sorted.size());
    size_t kept = 0;
    for (auto& child : children_) {
        if (std::binary_search(sorted.begin(), sorted.end(), child.get())) {
            detached.push_back(std::move(child));
        } else {
            // Slides the kept children down in order: from A B C D without B and D, A and C end at
            // 0 and 1. Before the first removal an entry is moved onto itself, which shared_ptr's
            // move assignment leaves intact.
            children_[kept++] = std::move(child);
        }
    }
    children_.resize(kept);
    letGo(detached, doCleanup);
}

std::shared_ptr<Node> Node::getChildByName(std::string_view name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

std::shared_ptr<Node> Node::getChildByTag(int tag) const {
    for (const auto& child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

std::shared_ptr<Node> Node::findByPath(std::string_view path) const {
    const PathParts names = splitPath(path);
    // A path made of slashes alone counts as empty too.
    if (names.empty()) {
        // An empty path names this node; it may not be owned by a shared_ptr.
        return std::const_pointer_cast<Node>(weak_from_this().lock());
    }
    return findAlong(*this, std::span<const std::string_view>(names.data(), names.size()));
}

std::string Node::pathFromRoot() const {
    std::vector<const std::string*> names;
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (!n->name_.empty()) {
            // Gathered from this node upwards and joined in reverse below. Unnamed nodes leave no
            // gap: "dialog", an unnamed panel and "ok" give "dialog/ok".
            names.push_back(&n->name_);
        }
    }
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) {
            path += '/';
        }
        path += **it;
    }
    return path;
}

// ---- life cycle -------------------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children are visited, so that a child added by one of their handlers is
    // entered by insertChild.
    running_ = true;
    // A copy, because handlers may add or remove children, which would invalidate iterators; it
    // also keeps the children alive.
    const auto children = children_;
    for (const auto& child : children) {
        // Skips a child that was taken away meanwhile, or that was removed and added again and has
        // thus entered already.
        if (child->parent_ == this && !child->running_) {
            child->onEnter();
        }
    }
}

void Node::onExit() {
    // Cleared first, so a child added by a handler during the exit is not entered.
    running_ = false;
    const auto children = children_;
    for (const auto& child : children) {
        if (child->parent_ == this && child->running_) {
            child->onExit();
        }
    }
}

void Node::cleanup() {
    // Does not ask whether the node is running: a subtree outside the scene is cleaned up as well.
    stopAllActions();
    unscheduleUpdate();
    unscheduleAllCallbacks();
    const auto children = children_;
    for (const auto& child : children) {
        child->cleanup();
    }
}

void Node::pause() {
    // Only sets the flag that ticksNow() reads; actions and timers stay registered.
    paused_ = true;
}
void Node::resume() {
    paused_ = false;
}

// ---- actions ----------------------------------------------------------------------------------

std::shared_ptr<Action> Node::runAction(std::shared_ptr<Action> action) {
    if (!action) {
        return nullptr;
    }
    // An action serves one target at a time. The check also refuses one already running on this
    // very node.
    if (action->getTarget() != nullptr) {
        log("Node: action already running on another node; not run on \"%s\"", name_.c_str());
        return nullptr;
    }
    actions_.push_back(action);
    // Registers once, however many actions follow.
    if (slots_.actions < 0) {
        Director::instance().actionManager().addTarget(this);
    }
    // Starts last, when the action is already listed on the node. The local shared pointer keeps
    // it alive even if its slot is emptied during the start.
    action->startWithTarget(this);
    return action;
}

void Node::stopAction(const std::shared_ptr<Action>& action) {
    for (auto& slot : actions_) {
        if (slot && slot == action) {
            // The slot is emptied before stop(), so code that stop() calls no longer finds the
            // action here. It is not erased, which would shift the slots behind it.
            std::shared_ptr<Action> stopping = std::move(slot);
            slot = nullptr;
            stopping->stop();
            return;
        }
    }
}

void Node::stopAllActions() {
    for (auto& slot : actions_) {
        if (slot) {
            std::shared_ptr<Action> stopping = std::move(slot);
            slot = nullptr;
            stopping->stop();
        }
    }
}

void Node::stopActionByTag(int tag) {
    // Stops the first match alone; other actions with the same tag go on.
    for (auto& slot : actions_) {
        if (slot && slot->getTag() == tag) {
            std::shared_ptr<Action> stopping = std::move(slot);
            slot = nullptr;
            stopping->stop();
            return;
        }
    }
}

std::shared_ptr<Action> Node::getActionByTag(int tag) const {
    for (const auto& slot : actions_) {
        if (slot && slot->getTag() == tag) {
            return slot;
        }
    }
    return nullptr;
}

size_t Node::getNumberOfRunningActions() const {
    // Counted one by one, since the vector's size would include emptied slots.
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(),
                                             [](const auto& a) { return a != nullptr; }));
}

// ---- scheduling -------------------------------------------------------------------------------

void Node::scheduleUpdate() {
    // The flag keeps a second call from registering the node twice.
    if (!updateScheduled_) {
        updateScheduled_ = true;
        Director::instance().scheduler().addUpdate(this);
    }
}

void Node::unscheduleUpdate() {
    if (updateScheduled_) {
        updateScheduled_ = false;
        Director::instance().scheduler().removeUpdate(this);
    }
}

void Node::update(float) {}

void Node::schedule(TimerCallback callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    // An empty callback changes nothing: a timer already under this key keeps running.
    if (!callback) {
        return;
    }
    // Timer takes the delay before the repeat count, the other way round from this method's
    // parameters. Negative times become 0.
    Timer timer{key, std::move(callback), std::max(0.0f, interval), std::max(0.0f, delay), repeat};
    for (auto& existing : timers_) {
        if (!existing.dead && existing.key == key) {
            // The new timer takes over the old one's place and starts afresh, with no elapsed
            // time. Dead entries are passed over, so a cancelled key gets a new entry at the end.
            existing = std::move(timer);
            return;
        }
    }
    timers_.push_back(std::move(timer));
    if (slots_.timers < 0) {
        Director::instance().scheduler().addTimers(this);
    }
}

void Node::unschedule(const std::string& key) {
    for (auto& timer : timers_) {
        if (!timer.dead && timer.key == key) {
            // Marked, not erased, so a callback can cancel its own timer without destroying the
            // function object it is running in.
            timer.dead = true;
        }
    }
}

void Node::unscheduleAllCallbacks() {
    for (auto& timer : timers_) {
        timer.dead = true;
    }
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return !t.dead && t.key == key; });
}

// ---- touch ------------------------------------------------------------------------------------

void Node::setTouchListener(std::shared_ptr<TouchListener> listener) {
    touchListener_ = std::move(listener);
}

bool Node::handlesTouches() const {
    return touchListener_ != nullptr;
}

bool Node::onTouchBegan(const Touch& touch) {
    // Without a listener or an onBegan callback the touch is not claimed.
    return touchListener_ && touchListener_->onBegan && touchListener_->onBegan(touch, this);
}

void Node::onTouchMoved(const Touch& touch) {
    // Each callback of a listener is optional; calling an empty std::function would throw.
    if (touchListener_ && touchListener_->onMoved) {
        touchListener_->onMoved(touch, this);
    }
}

void Node::onTouchEnded(const Touch& touch) {
    if (touchListener_ && touchListener_->onEnded) {
        touchListener_->onEnded(touch, this);
    }
}

void Node::onTouchCancelled(const Touch& touch) {
    if (touchListener_ && touchListener_->onCancelled) {
        touchListener_->onCancelled(touch, this);
    }
}

bool Node::swallowsTouches() const {
    // With no listener the answer is true, so a subclass that claims touches by itself stops them
    // unless it overrides this.
    return !touchListener_ || touchListener_->swallowTouches;
}

}  // namespace engine
