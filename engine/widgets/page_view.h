#pragma once
// Horizontal pages, one shown at a time. A swipe of more than a quarter of the width on the
// page view (or scrollToPage) turns the page and reports TURNING when the current page changes;
// setCurrentPageIndex jumps silently. Removing pages keeps the current index in range.

#include <functional>
#include <memory>
#include <vector>

#include "engine/widgets/widget.h"

namespace engine::ui {

class PageView : public Widget {
public:
    enum class EventType { TURNING };
    using EventCallback = std::function<void(Node* sender, EventType type)>;

    PageView();
    static std::shared_ptr<PageView> create() { return engine::create<PageView>(); }
    const char* typeName() const override { return "PageView"; }

    void addPage(const std::shared_ptr<Widget>& page);
    void insertPage(const std::shared_ptr<Widget>& page, size_t index);
    void removePage(const std::shared_ptr<Widget>& page);
    void removePageAtIndex(size_t index);
    void removeAllPages();
    const std::vector<std::shared_ptr<Widget>>& getPages() const { return pages_; }
    std::shared_ptr<Widget> getPage(size_t index) const;
    size_t getPageCount() const { return pages_.size(); }

    // -1 when there are no pages.
    long getCurrentPageIndex() const { return pages_.empty() ? -1 : static_cast<long>(current_); }
    // Out-of-range indexes are ignored.
    void setCurrentPageIndex(size_t index);
    void scrollToPage(size_t index);

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    std::string describeText() const override;
    bool clipsChildren() const override { return true; }
    void setContentSize(Size s) override;
    void onTouchEnded(const Touch& touch) override;

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<PageView>(*this); }
    void afterChildrenCloned(const Node& original) override;
    void onChildRemoved(Node* child) override;

private:
    void layoutPages();
    void turnFromSwipe(float dx);
    void turnTo(size_t index);

    std::vector<std::shared_ptr<Widget>> pages_;
    size_t current_ = 0;
    EventCallback eventCallback_;
};

}  // namespace engine::ui
