/*
 * Runs a touch from press to release for all widgets: each step updates the stored positions and
 * highlight, then calls a hook for subclasses and the touch listener. A release on the widget also
 * fires the click callback.
 */
#include "engine/widgets/widget.h"

#include "engine/input/touch.h"

namespace engine::ui {

Widget::Widget() {
    setAnchorPoint({0.5f, 0.5f});
}

void Widget::setEnabled(bool enabled) {
    enabled_ = enabled;
    setBright(enabled);
}

bool Widget::isEnabledInTree() const {
    // One disabled ancestor is enough to disable the widget; plain nodes on the way up are passed
    // over.
    for (const Node* n = this; n != nullptr; n = n->getParent()) {
        if (const auto* w = dynamic_cast<const Widget*>(n); w != nullptr && !w->enabled_) {
            return false;
        }
    }
    return true;
}

bool Widget::hitTest(Vec2 worldPoint) const {
    const Size& size = getContentSize();
    // Tested in the widget's own space, where its area starts at 0,0 whatever the anchor.
    return Rect(0, 0, size.width, size.height).containsPoint(convertToNodeSpace(worldPoint));
}

bool Widget::handlesTouches() const {
    return touchEnabled_ && isEnabledInTree();
}

bool Widget::onTouchBegan(const Touch& touch) {
    if (!hitTest(touch.location)) {
        return false;
    }
    highlighted_ = true;
    // The move position is set as well, so it is valid before the first move.
    touchBegan_ = touchMoved_ = touch.location;
    onPressed();
    emit(TouchEventType::BEGAN);
    return true;
}

void Widget::onTouchMoved(const Touch& touch) {
    touchMoved_ = touch.location;
    highlighted_ = hitTest(touch.location);
    onMovedWhilePressed();
    emit(TouchEventType::MOVED);
}

// A touch that ends off the widget is a change of mind: CANCELED, no click.
void Widget::onTouchEnded(const Touch& touch) {
    touchEnded_ = touch.location;
    const bool inside = hitTest(touch.location);
    highlighted_ = false;
    if (!inside) {
        onCancelled();
        emit(TouchEventType::CANCELED);
        return;
    }
    // On a release the listener and the click run before onReleased, whereas the other steps call
    // their hook first.
    emit(TouchEventType::ENDED);
    if (clickCallback_) {
        ClickCallback click = clickCallback_;
        click(this);
    }
    onReleased();
}

void Widget::onTouchCancelled(const Touch& touch) {
    touchEnded_ = touch.location;
    highlighted_ = false;
    onCancelled();
    emit(TouchEventType::CANCELED);
}

void Widget::emit(TouchEventType type) {
    if (touchCallback_) {
        // The handler may replace the listener; call a copy.
        TouchCallback callback = touchCallback_;
        callback(this, type);
    }
}

Layout::Layout() {
    setAnchorPoint({0, 0});
    // A layout takes no touches unless they are switched on.
    setTouchEnabled(false);
}

}  // namespace engine::ui
