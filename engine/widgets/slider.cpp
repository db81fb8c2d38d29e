/*
 * Turns touch positions into a whole percent and reports changes made by the finger, while the
 * setters stay silent. The base Widget handles the touch and calls the hooks here; onTouchEnded
 * wraps it so that lifting the finger off the bar still counts as a release.
 */
#include "engine/widgets/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/input/touch.h"

namespace engine::ui {

Slider::Slider() {
    setTouchEnabled(true);
}

void Slider::setPercent(int percent) {
    percent_ = std::clamp(percent, 0, maxPercent_);
}

void Slider::setMaxPercent(int maximum) {
    // A maximum of at least 1 keeps the range 0..maxPercent_ valid for the clamps.
    maxPercent_ = std::max(1, maximum);
    percent_ = std::min(percent_, maxPercent_);
}

void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled, TextureResType type) {
    ballNormal_ = normal;
    ballPressed_ = pressed;
    ballDisabled_ = disabled;
    resType_ = type;
}

int Slider::percentAt(Vec2 worldPoint) const {
    const float width = getContentSize().width;
    if (width <= 0) {
        return percent_;
    }
    const float x = convertToNodeSpace(worldPoint).x;
    // On a bar 200 wide with maximum 100, x = 50 gives 25; x = -30 gives -15, which is clamped to
    // 0.
    const long value = std::lround(x / width * static_cast<float>(maxPercent_));
    return static_cast<int>(std::clamp<long>(value, 0, maxPercent_));
}

void Slider::moveBallTo(Vec2 worldPoint) {
    const int next = percentAt(worldPoint);
    if (next != percent_) {
        percent_ = next;
        emitEvent(EventType::ON_PERCENTAGE_CHANGED);
    }
}

void Slider::onPressed() {
    const int next = percentAt(getTouchBeganPosition());
    const bool changed = next != percent_;
    // Stored before either event, so the ON_SLIDEBALL_DOWN listener already reads the new percent.
    percent_ = next;
    emitEvent(EventType::ON_SLIDEBALL_DOWN);
    if (changed) {
        emitEvent(EventType::ON_PERCENTAGE_CHANGED);
    }
}

void Slider::onMovedWhilePressed() {
    moveBallTo(getTouchMovePosition());
}

// The finger often drifts off the thin bar while dragging: releasing anywhere lets the ball go.
void Slider::onTouchEnded(const Touch& touch) {
    // Off the bar, the base class calls onCancelled, which this flag silences, and the UP event is
    // sent below. On the bar, the base class calls onReleased, which sends it.
    ending_ = true;
    Widget::onTouchEnded(touch);
    const bool inside = hitTest(touch.location);
    ending_ = false;
    if (!inside) {
        emitEvent(EventType::ON_SLIDEBALL_UP);
    }
}

void Slider::onReleased() {
    emitEvent(EventType::ON_SLIDEBALL_UP);
}

void Slider::onCancelled() {
    if (!ending_) {
        emitEvent(EventType::ON_SLIDEBALL_CANCEL);
    }
}

void Slider::emitEvent(EventType type) {
    if (eventCallback_) {
        EventCallback callback = eventCallback_;
        callback(this, type);
    }
}

}  // namespace engine::ui
