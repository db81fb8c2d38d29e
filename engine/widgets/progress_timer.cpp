/*
 * Stores a clamped percentage on the node and lets the two actions drive it through setPercentage,
 * from a start value fixed when the action starts.
 */
#include "engine/widgets/progress_timer.h"

#include <algorithm>

namespace engine {

ProgressTimer::ProgressTimer() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<ProgressTimer> ProgressTimer::create(const std::string& picture) {
    auto timer = engine::create<ProgressTimer>();
    timer->setPicture(picture);
    return timer;
}

void ProgressTimer::setPercentage(float percent) {
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

void ProgressTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (auto* timer = dynamic_cast<ProgressTimer*>(target)) {
        from_ = timer->getPercentage();
    }
}

void ProgressTo::update(float t) {
    if (auto* timer = dynamic_cast<ProgressTimer*>(getTarget())) {
        // From 20 to 80, t = 0.5 gives 50; the end is assigned directly, so rounding cannot miss
        // it.
        timer->setPercentage(t >= 1.0f ? to_ : from_ + (to_ - from_) * t);
    }
}

void ProgressFromTo::startWithTarget(Node* target) {
    ProgressTo::startWithTarget(target);
    // Must follow the base call, which sets from_ to the timer's current percentage.
    from_ = start_;
}

}  // namespace engine
