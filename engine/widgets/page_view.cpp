/*
 * Lays the pages side by side as children, with pages_ holding their order and current_ the one in
 * view. Swipes and scrollToPage both end in turnTo, which tells the listener, while
 * setCurrentPageIndex stays silent. When a child goes, onChildRemoved brings pages_ and current_
 * back in step. Positions are worked out only in layoutPages, so a change to the order, the index
 * or the width has to be followed by it.
 */
#include "engine/widgets/page_view.h"

#include <algorithm>
#include <cmath>

#include "engine/input/touch.h"

namespace engine::ui {

PageView::PageView() {
    setAnchorPoint({0, 0});
    setTouchEnabled(true);
}

void PageView::addPage(const std::shared_ptr<Widget>& page) {
    insertPage(page, pages_.size());
}

void PageView::insertPage(const std::shared_ptr<Widget>& page, size_t index) {
    if (!page || page->getParent() != nullptr) {
        return;
    }
    index = std::min(index, pages_.size());
    pages_.insert(pages_.begin() + static_cast<long>(index), page);
    addChild(page);
    // If the page did not end up under this view, its entry is taken back, so pages_ does not list
    // a page that is no child.
    if (page->getParent() != this) {
        pages_.erase(pages_.begin() + static_cast<long>(index));
        return;
    }
    // With page 1 in view, inserting at 0 or 1 makes it page 2. The very first page leaves
    // current_ at 0.
    if (index <= current_ && pages_.size() > 1) {
        ++current_;  // the page in view stays in view
    }
    layoutPages();
}

void PageView::removePage(const std::shared_ptr<Widget>& page) {
    if (page && page->getParent() == this) {
        removeChild(page.get(), true);
    }
}

void PageView::removePageAtIndex(size_t index) {
    if (index < pages_.size()) {
        std::shared_ptr<Widget> page = pages_[index];
        removeChild(page.get(), true);
    }
}

void PageView::removeAllPages() {
    // onChildRemoved erases from pages_, so the loop walks a copy.
    const auto pages = pages_;
    for (const auto& page : pages) {
        removeChild(page.get(), true);
    }
    pages_.clear();
    current_ = 0;
}

std::shared_ptr<Widget> PageView::getPage(size_t index) const {
    return index < pages_.size() ? pages_[index] : nullptr;
}

void PageView::onChildRemoved(Node* child) {
    auto it = std::find_if(pages_.begin(), pages_.end(),
                           [child](const auto& p) { return p.get() == child; });
    if (it == pages_.end()) {
        return;
    }
    const auto index = static_cast<size_t>(it - pages_.begin());
    pages_.erase(it);
    // With three pages and current_ 2, removing page 0 gives 1, and so does removing page 2
    // itself. Removing a current page that has a successor keeps the index, which brings the
    // successor into view.
    if (index < current_ || current_ >= pages_.size()) {
        current_ = current_ > 0 ? current_ - 1 : 0;
    }
    layoutPages();
}

void PageView::setCurrentPageIndex(size_t index) {
    if (index < pages_.size()) {
        current_ = index;
        layoutPages();
    }
}

void PageView::scrollToPage(size_t index) {
    turnTo(index);
}

void PageView::turnTo(size_t index) {
    if (index >= pages_.size() || index == current_) {
        return;
    }
    current_ = index;
    layoutPages();
    if (eventCallback_) {
        // The copy stays valid if the listener replaces itself while running.
        EventCallback callback = eventCallback_;
        callback(this, EventType::TURNING);
    }
}

// A swipe turns the page when it went a quarter of the width; left shows the next page.
void PageView::onTouchEnded(const Touch& touch) {
    Widget::onTouchEnded(touch);
    turnFromSwipe(touch.location.x - touch.startLocation.x);
}

void PageView::turnFromSwipe(float dx) {
    // The distance is measured in world units, hence the scale: 400 wide at scale 0.5 gives 200,
    // so a swipe of 50 stays and 51 turns.
    const float width = getContentSize().width * getScaleX();
    if (width <= 0 || std::fabs(dx) <= width / 4) {
        return;
    }
    if (dx < 0 && current_ + 1 < pages_.size()) {
        turnTo(current_ + 1);
    } else if (dx > 0 && current_ > 0) {
        turnTo(current_ - 1);
    }
}

void PageView::setContentSize(Size s) {
    Widget::setContentSize(s);
    layoutPages();
}

void PageView::layoutPages() {
    const float width = getContentSize().width;
    for (size_t i = 0; i < pages_.size(); ++i) {
        Widget& page = *pages_[i];
        const Size& s = page.getContentSize();
        const Vec2 anchor = page.getAnchorPoint();
        // Converted before subtracting, because size_t would wrap below zero. At width 400 with
        // current_ 1, pages 0, 1 and 2 have their left edges at -400, 0 and 400.
        const float shift = (static_cast<float>(i) - static_cast<float>(current_)) * width;
        page.setPosition(shift + anchor.x * s.width * page.getScaleX(),
                         anchor.y * s.height * page.getScaleY());
    }
}

std::string PageView::describeText() const {
    if (pages_.empty()) {
        return "no pages";
    }
    return "page " + std::to_string(current_ + 1) + "/" + std::to_string(pages_.size());
}

void PageView::afterChildrenCloned(const Node& original) {
    const auto& source = static_cast<const PageView&>(original);
    // The copied pages_ still points at the original's pages. Each is swapped for our child at the
    // same position, which relies on both child lists sharing one order.
    pages_.clear();
    const auto& theirChildren = source.getChildren();
    const auto& ourChildren = getChildren();
    for (const auto& page : source.pages_) {
        auto it = std::find(theirChildren.begin(), theirChildren.end(), page);
        if (it != theirChildren.end()) {
            const auto index = static_cast<size_t>(it - theirChildren.begin());
            if (auto copy = std::dynamic_pointer_cast<Widget>(ourChildren[index])) {
                pages_.push_back(std::move(copy));
            }
        }
    }
}

}  // namespace engine::ui
