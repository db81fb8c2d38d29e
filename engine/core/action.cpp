/*
 * Turns running time into the fraction handed to update(): step() adds each frame's dt, and
 * advanceTo() divides the total by the duration and returns any time past the end.
 */
#include "engine/core/action.h"

#include <algorithm>

namespace engine {

void FiniteTimeAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
    started_ = true;
}

void FiniteTimeAction::step(float dt) {
    if (done_) {
        return;
    }
    advanceTo(elapsed_ + std::max(0.0f, dt));
}

bool FiniteTimeAction::isDone() const {
    return done_;
}

double FiniteTimeAction::advanceTo(double elapsed) {
    elapsed_ = elapsed;
    const double duration = duration_;
    // A zero duration ends here, before the division below.
    if (elapsed_ + kTimeEpsilon >= duration) {
        done_ = true;
        update(1.0f);
        return std::max(0.0, elapsed_ - duration);
    }
    update(static_cast<float>(elapsed_ / duration));
    return 0;
}

}  // namespace engine
