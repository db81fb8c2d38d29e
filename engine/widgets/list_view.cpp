/*
 * Stacks widgets along one axis and scrolls them by an offset. The order of the items is kept in
 * items_ beside the node's own child list, and the two must agree: insertion adds to both, and a
 * child removed by another path is dropped in onChildRemoved(). Changes to the items, the offset
 * or the size end in layoutItems(), which positions everything at once or, while a LayoutHold
 * lives, leaves that to the last hold. The direction and margin setters only store their value, so
 * refreshView() is needed after them.
 */
#include "engine/widgets/list_view.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace engine::ui {
namespace {

// The room an item takes up in the stack: a 100x40 item at scale 0.5 counts as 50x20.
Size scaledSize(const Node& node) {
    const Size& s = node.getContentSize();
    return {s.width * node.getScaleX(), s.height * node.getScaleY()};
}

}  // namespace

ListView::ListView() {
    setAnchorPoint({0, 0});
    setTouchEnabled(true);
}

void ListView::pushBackDefaultItem() {
    if (!model_) {
        return;
    }
    pushBackCustomItem(std::static_pointer_cast<Widget>(model_->clone()));
}

void ListView::pushBackCustomItem(const std::shared_ptr<Widget>& item) {
    insertCustomItem(item, items_.size());
}

void ListView::insertCustomItem(const std::shared_ptr<Widget>& item, size_t index) {
    // An item that already has a parent is ignored, so it must be removed from there before it can
    // be inserted here.
    if (!item || item->getParent() != nullptr) {
        return;
    }
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<long>(index), item);
    addChild(item);
    if (item->getParent() != this) {  // refused (a cycle)
        items_.erase(items_.begin() + static_cast<long>(index));
        return;
    }
    layoutItems();
}

void ListView::removeItem(size_t index) {
    if (index < items_.size()) {
        // This pointer keeps the item alive while its removal calls onChildRemoved(), which erases
        // the list's own reference.
        std::shared_ptr<Widget> item = items_[index];
        removeChild(item.get(), true);
    }
}

void ListView::removeLastItem() {
    if (!items_.empty()) {
        removeItem(items_.size() - 1);
    }
}

// The items leave the list first, so the children's removal finds none of them to lay out.
void ListView::removeItems(size_t first, size_t count) {
    takeItems(first, count);
}

std::vector<std::shared_ptr<Widget>> ListView::takeItems(size_t first, size_t count) {
    first = std::min(first, items_.size());
    // With first already limited, the subtraction cannot wrap. Of 10 items, first 8 and count 5
    // give 2.
    count = std::min(count, items_.size() - first);
    if (count == 0) {
        return {};
    }
    const auto begin = items_.begin() + static_cast<long>(first);
    const auto end = begin + static_cast<long>(count);
    std::vector<std::shared_ptr<Widget>> leaving(std::make_move_iterator(begin),
                                                 std::make_move_iterator(end));
    // Moving left null pointers in this range, so it has to go before removing the children can
    // call back into the list.
    items_.erase(begin, end);
    std::vector<Node*> nodes;
    nodes.reserve(leaving.size());
    for (const auto& item : leaving) {
        nodes.push_back(item.get());
    }
    removingItems_ = true;
    removeChildren(nodes, true);
    removingItems_ = false;
    // An item that left with them (removed by one of them as it went) leaves the items too.
    std::erase_if(items_, [this](const auto& item) { return item->getParent() != this; });
    layoutItems();
    return leaving;
}

void ListView::removeAllItems() {
    offset_ = 0;
    if (items_.empty()) {
        layoutItems();
        return;
    }
    removeItems(0, items_.size());
}

std::shared_ptr<Widget> ListView::getItem(size_t index) const {
    return index < items_.size() ? items_[index] : nullptr;
}

long ListView::getIndex(const Widget* item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void ListView::onChildRemoved(Node* child) {
    if (removingItems_) {
        return;  // removeItems looks after its items itself
    }
    // A child that was added without being an item is not found here, and its removal leaves the
    // layout as it is.
    auto it = std::find_if(items_.begin(), items_.end(),
                           [child](const auto& item) { return item.get() == child; });
    if (it != items_.end()) {
        items_.erase(it);
        layoutItems();
    }
}

float ListView::getInnerLength() const {
    float length = 0;
    for (const auto& item : items_) {
        const Size s = scaledSize(*item);
        length += direction_ == Direction::VERTICAL ? s.height : s.width;
    }
    // Margins lie only between items: lengths 30, 30 and 40 with a margin of 5 give 110. The check
    // also keeps size() - 1 from wrapping on an empty list.
    if (items_.size() > 1) {
        length += margin_ * static_cast<float>(items_.size() - 1);
    }
    return length;
}

void ListView::refreshView() {
    layoutItems();
}

void ListView::jumpToTop() {
    offset_ = 0;
    layoutItems();
}

// The layout keeps the offset within the content, so the largest offset is the bottom.
void ListView::jumpToBottom() {
    // Under a hold this value stays in place, and getScrollOffset() returns it, until the layout
    // runs and limits it.
    offset_ = std::numeric_limits<float>::max();
    layoutItems();
}

void ListView::onPressed() {
    // The first move is then measured from where the touch began.
    lastDrag_ = getTouchBeganPosition();
}

// The content follows the finger: dragging up shows what is further down.
void ListView::scrollBy(float distance) {
    offset_ += distance;
    layoutItems();
}

void ListView::onMovedWhilePressed() {
    const Vec2 now = getTouchMovePosition();
    // Both points are converted so that the distance is in the list's own units, even when the
    // list is scaled.
    const Vec2 a = convertToNodeSpace(lastDrag_);
    const Vec2 b = convertToNodeSpace(now);
    lastDrag_ = now;
    // The signs differ because the offset grows as content moves up or left. A finger going from y
    // 50 to 70 adds 20, and so does one going from x 100 to 80.
    offset_ += direction_ == Direction::VERTICAL ? b.y - a.y : a.x - b.x;
    layoutItems();
}

void ListView::setContentSize(Size s) {
    // The base stores the new size first, since the layout reads it back.
    Widget::setContentSize(s);
    layoutItems();
}

// The hold shares ownership, so the list is still there when the destructor lays it out. Holds are
// counted and may overlap.
ListView::LayoutHold::LayoutHold(std::shared_ptr<ListView> list) : list_(std::move(list)) {
    ++list_->layoutHolds_;
}

ListView::LayoutHold::~LayoutHold() {
    // Only the last hold to end lays out, and only if a layout was asked for meanwhile; the
    // exchange clears the request.
    if (--list_->layoutHolds_ == 0 && std::exchange(list_->layoutPending_, false)) {
        list_->layoutNow();
    }
}

ListView::LayoutHold ListView::holdLayout() {
    // The list must already be owned by a shared_ptr for shared_from_this() to work.
    return LayoutHold(std::static_pointer_cast<ListView>(shared_from_this()));
}

void ListView::layoutItems() {
    if (layoutHolds_ > 0) {
        layoutPending_ = true;
        return;
    }
    layoutNow();
}

// Vertical lists stack from the top edge down, horizontal ones from the left edge right; the
// offset scrolls the stack (up, or left).
void ListView::layoutNow() {
    const float view =
        direction_ == Direction::VERTICAL ? getContentSize().height : getContentSize().width;
    // With 110 of content in a view of 60, the offset stays within 0 to 50. The inner max matters
    // when the content is shorter than the view, as std::clamp needs an upper bound no lower than
    // the first.
    offset_ = std::clamp(offset_, 0.0f, std::max(0.0f, getInnerLength() - view));
    float cursor = direction_ == Direction::VERTICAL ? getContentSize().height + offset_ : -offset_;
    for (const auto& item : items_) {
        const Size s = scaledSize(*item);
        const Vec2 anchor = item->getAnchorPoint();
        if (direction_ == Direction::VERTICAL) {
            // The cursor is the item's top edge and the anchor sets the position below it. In a
            // list 60 high at offset 0, an item 30 high with anchor y 0.5 lands at 45, and a
            // margin of 5 moves the cursor to 25.
            item->setPosition(anchor.x * s.width, cursor - (1.0f - anchor.y) * s.height);
            cursor -= s.height + margin_;
        } else {
            item->setPosition(cursor + anchor.x * s.width, anchor.y * s.height);
            cursor += s.width + margin_;
        }
    }
}

// The copied items_ still points at the original's widgets, so it is rebuilt from the clone's own
// children. Each item is matched by its position in the child list, which relies on both lists
// having the same order.
void ListView::afterChildrenCloned(const Node& original) {
    const auto& source = static_cast<const ListView&>(original);
    items_.clear();
    const auto& theirChildren = source.getChildren();
    const auto& ourChildren = getChildren();
    for (const auto& item : source.items_) {
        auto it = std::find(theirChildren.begin(), theirChildren.end(), item);
        if (it != theirChildren.end()) {
            const auto index = static_cast<size_t>(it - theirChildren.begin());
            if (auto copy = std::dynamic_pointer_cast<Widget>(ourChildren[index])) {
                items_.push_back(std::move(copy));
            }
        }
    }
}

}  // namespace engine::ui
