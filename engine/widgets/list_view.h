#pragma once
// A scrolling list of widget items, stacked from the top (vertical) or the left (horizontal)
// with a margin between them. Items are children of the list, so name paths reach them
// ("list/row/name"). The list clips its items to its bounds. The offset says how far the
// content is scrolled: 0 shows the first item at the top; jumpToBottom shows the last at the
// bottom (when the content is taller than the list). Dragging on the list itself (not on an
// item that takes touches) scrolls it.

#include <memory>
#include <vector>

#include "engine/widgets/widget.h"

namespace engine::ui {

class ListView : public Widget {
public:
    enum class Direction { VERTICAL, HORIZONTAL };

    ListView();
    static std::shared_ptr<ListView> create() { return engine::create<ListView>(); }
    const char* typeName() const override { return "ListView"; }

    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setItemsMargin(float margin) { margin_ = margin; }
    float getItemsMargin() const { return margin_; }

    // The template that pushBackDefaultItem clones.
    void setItemModel(std::shared_ptr<Widget> model) { model_ = std::move(model); }
    const std::shared_ptr<Widget>& getItemModel() const { return model_; }
    void pushBackDefaultItem();
    void pushBackCustomItem(const std::shared_ptr<Widget>& item);
    // An index past the end appends.
    void insertCustomItem(const std::shared_ptr<Widget>& item, size_t index);
    // An index out of range is ignored.
    void removeItem(size_t index);
    void removeLastItem();
    // Removes `count` items from `first` on (as many as there are) at once: removing them one
    // by one moves the items after each of them once for each.
    void removeItems(size_t first, size_t count);
    // Removes them as removeItems does and hands them back, for a caller that reuses them.
    std::vector<std::shared_ptr<Widget>> takeItems(size_t first, size_t count);
    void removeAllItems();
    const std::vector<std::shared_ptr<Widget>>& getItems() const { return items_; }
    std::shared_ptr<Widget> getItem(size_t index) const;
    // -1 when the widget is not an item of this list.
    long getIndex(const Widget* item) const;

    // While a hold lives, the list lays its items out once, when the last hold ends, instead
    // of after every change: a chat box that drops its oldest line, adds one and scrolls to
    // the end walks its 200 lines once rather than seven times.
    class LayoutHold {
    public:
        explicit LayoutHold(std::shared_ptr<ListView> list);
        ~LayoutHold();
        LayoutHold(const LayoutHold&) = delete;
        LayoutHold& operator=(const LayoutHold&) = delete;

    private:
        std::shared_ptr<ListView> list_;
    };
    [[nodiscard]] LayoutHold holdLayout();

    // Lays the items out again (after their sizes changed).
    void refreshView();
    void jumpToTop();
    void jumpToBottom();
    void scrollToTop(float /*seconds*/, bool /*attenuated*/) { jumpToTop(); }
    void scrollToBottom(float /*seconds*/, bool /*attenuated*/) { jumpToBottom(); }
    float getScrollOffset() const { return offset_; }
    // Scrolls by `distance` design units towards the end (negative: towards the start), kept
    // within the content, as a drag would.
    void scrollBy(float distance);
    // Total length of the items and margins along the direction.
    float getInnerLength() const;

    bool clipsChildren() const override { return true; }
    void setContentSize(Size s) override;

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<ListView>(*this); }
    void afterChildrenCloned(const Node& original) override;
    void onChildRemoved(Node* child) override;
    void onPressed() override;
    void onMovedWhilePressed() override;

private:
    void layoutItems();
    void layoutNow();

    Direction direction_ = Direction::VERTICAL;
    float margin_ = 0;
    float offset_ = 0;
    Vec2 lastDrag_;
    std::shared_ptr<Widget> model_;
    std::vector<std::shared_ptr<Widget>> items_;
    int layoutHolds_ = 0;
    bool layoutPending_ = false;
    bool removingItems_ = false;
};

}  // namespace engine::ui
