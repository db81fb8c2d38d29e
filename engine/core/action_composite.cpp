/*
 * Drives child actions from their parent's clock. Sequence, Spawn, Repeat and EaseBounceOut
 * receive a fraction in update(), work out the fraction for their children and call the children's
 * update() directly, so a child's own step() and elapsed time play no part. RepeatForever has no
 * end and therefore counts its time in step(). A child's update() may stop the whole composite,
 * which clears its target, so the loops check getTarget() after a finishing update before they
 * touch the child again.
 */
#include "engine/core/action_composite.h"

#include <algorithm>

#include "engine/core/node.h"

namespace engine {
namespace {

// Both measure the actions that are there: a composite drops the null ones it is given.
float totalDuration(const std::vector<FiniteActionPtr>& steps) {
    // This runs on the list as given, because the base class is constructed before the nulls are
    // dropped, so it has to pass over them itself.
    double sum = 0;
    for (const auto& s : steps) {
        sum += s ? s->getDuration() : 0.0f;
    }
    return static_cast<float>(sum);
}

float longestDuration(const std::vector<FiniteActionPtr>& children) {
    float longest = 0;
    for (const auto& c : children) {
        longest = std::max(longest, c ? c->getDuration() : 0.0f);
    }
    return longest;
}

std::vector<FiniteActionPtr> withoutNulls(std::vector<FiniteActionPtr> actions) {
    std::erase(actions, nullptr);
    return actions;
}

std::vector<FiniteActionPtr> cloneAll(const std::vector<FiniteActionPtr>& actions) {
    std::vector<FiniteActionPtr> copies;
    copies.reserve(actions.size());
    for (const auto& a : actions) {
        // The cast is unchecked: clone() of a FiniteTimeAction must return a FiniteTimeAction. No
        // element is null here, since the constructors dropped those.
        copies.push_back(std::static_pointer_cast<FiniteTimeAction>(a->clone()));
    }
    return copies;
}

}  // namespace

// ---- Sequence ---------------------------------------------------------------------------------

Sequence::Sequence(std::vector<FiniteActionPtr> steps)
    : FiniteTimeAction(totalDuration(steps)), steps_(withoutNulls(std::move(steps))) {
    ends_.reserve(steps_.size());
    double end = 0;
    for (const auto& s : steps_) {
        // Steps of 0.5, 1 and 0.25 s give ends of 0.5, 1.5 and 1.75.
        end += s->getDuration();
        ends_.push_back(end);
    }
}

std::shared_ptr<Action> Sequence::clone() const {
    return create(cloneAll(steps_));
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

void Sequence::stop() {
    // Only the step under way needs stopping: update() stopped the earlier ones, and the later
    // ones have not started.
    if (currentStarted_ && current_ < steps_.size()) {
        steps_[current_]->stop();
    }
    currentStarted_ = false;
    FiniteTimeAction::stop();
}

// Every step whose end lies at or before `now` is run to its end (and stopped) in order; the
// one `now` falls in gets its share. A step may stop this sequence (remove-self with clean-up),
// so the target is checked after each call.
void Sequence::update(float t) {
    Node* target = getTarget();
    const double now = t >= 1.0f ? getDuration() : static_cast<double>(t) * getDuration();
    while (target != nullptr && current_ < steps_.size()) {
        FiniteTimeAction& step = *steps_[current_];
        if (!currentStarted_) {
            step.startWithTarget(target);
            currentStarted_ = true;
        }
        // With steps of 0.1 and 0.3 s, t = 0.5 gives now = 0.2: the first step is finished, and
        // the second gets (0.2 - 0.1) / 0.3, about 0.33.
        const double begin = current_ == 0 ? 0.0 : ends_[current_ - 1];
        // The test on t finishes every remaining step at the end, even if rounding the total to
        // float left it below the last entry of ends_.
        if (t >= 1.0f || now + kTimeEpsilon >= ends_[current_]) {
            step.update(1.0f);
            // With the target gone, stop() has already stopped this step; going on would stop it
            // twice and start the next one.
            if (getTarget() == nullptr) {
                return;
            }
            step.stop();
            ++current_;
            currentStarted_ = false;
            continue;
        }
        const double length = step.getDuration();
        step.update(length > 0 ? static_cast<float>((now - begin) / length) : 1.0f);
        return;
    }
}

// ---- Spawn ------------------------------------------------------------------------------------

Spawn::Spawn(std::vector<FiniteActionPtr> children)
    : FiniteTimeAction(longestDuration(children)), children_(withoutNulls(std::move(children))) {}

std::shared_ptr<Action> Spawn::clone() const {
    return create(cloneAll(children_));
}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    finished_.assign(children_.size(), false);
    for (auto& child : children_) {
        child->startWithTarget(target);
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < children_.size(); ++i) {
        // finished_ is empty until the first start, so stopping an unstarted Spawn leaves its
        // children alone. The flag is set before the call so that a nested stop() skips this
        // child.
        if (i < finished_.size() && !finished_[i]) {
            finished_[i] = true;
            children_[i]->stop();
        }
    }
    FiniteTimeAction::stop();
}

void Spawn::update(float t) {
    const double now = static_cast<double>(t) * getDuration();
    for (size_t i = 0; i < children_.size() && getTarget() != nullptr; ++i) {
        if (finished_[i]) {
            continue;
        }
        FiniteTimeAction& child = *children_[i];
        const double length = child.getDuration();
        // Children of 1 and 2 s in a 2 s spawn get 0.5 and 0.25 at t = 0.25. A child of zero
        // length always ends in this branch, so the division below is never by zero.
        if (t >= 1.0f || now + kTimeEpsilon >= length) {
            child.update(1.0f);
            if (getTarget() == nullptr) {
                return;
            }
            finished_[i] = true;
            child.stop();
        } else {
            child.update(static_cast<float>(now / length));
        }
    }
}

// ---- Repeat -----------------------------------------------------------------------------------

Repeat::Repeat(FiniteActionPtr inner, unsigned times)
    : FiniteTimeAction(inner ? inner->getDuration() * static_cast<float>(times) : 0),
      inner_(std::move(inner)),
      times_(inner_ ? times : 0) {}

std::shared_ptr<Action> Repeat::clone() const {
    return create(inner_ ? std::static_pointer_cast<FiniteTimeAction>(inner_->clone()) : nullptr,
                  times_);
}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    completed_ = 0;
    // A null inner action has times_ = 0, so this check covers it too.
    if (times_ > 0) {
        inner_->startWithTarget(target);
    }
}

void Repeat::stop() {
    if (completed_ < times_) {
        inner_->stop();
    }
    // Counting all rounds as done makes a second stop() or a late update() leave the inner action
    // alone.
    completed_ = times_;
    FiniteTimeAction::stop();
}

void Repeat::update(float t) {
    const double length = inner_ ? inner_->getDuration() : 0;
    const double now = static_cast<double>(t) * getDuration();
    // Three rounds of 0.5 s at t = 0.5 give now = 0.75: one round ends, and the next is updated to
    // (0.75 - 0.5) / 0.5 = 0.5. One long frame may end several rounds.
    while (completed_ < times_ && (t >= 1.0f || now + kTimeEpsilon >= (completed_ + 1) * length)) {
        inner_->update(1.0f);
        if (getTarget() == nullptr) {
            return;
        }
        inner_->stop();
        ++completed_;
        if (completed_ < times_) {
            inner_->startWithTarget(getTarget());
        }
    }
    if (completed_ < times_ && length > 0) {
        inner_->update(static_cast<float>((now - completed_ * length) / length));
    }
}

// ---- RepeatForever ----------------------------------------------------------------------------

std::shared_ptr<Action> RepeatForever::clone() const {
    return create(std::static_pointer_cast<FiniteTimeAction>(inner_->clone()));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    if (inner_) {
        inner_->startWithTarget(target);
    }
}

void RepeatForever::stop() {
    // The inner action's target tells whether it is running, as stop() clears it.
    if (inner_ && inner_->getTarget() != nullptr) {
        inner_->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = getTarget();
    if (!inner_ || target == nullptr) {
        return;
    }
    elapsed_ += std::max(0.0f, dt);
    const double length = inner_->getDuration();
    // A round of zero length runs once per frame rather than spinning.
    int rounds = 0;
    while (elapsed_ + kTimeEpsilon >= length && (length > 0 || rounds == 0)) {
        inner_->update(1.0f);
        if (getTarget() == nullptr) {
            return;
        }
        inner_->stop();
        // The leftover goes to the next round: 1.2 s with a length of 0.5 ends two rounds and
        // leaves 0.2, a fraction of 0.4. The clamp is for a round that the epsilon ended slightly
        // early.
        elapsed_ = length > 0 ? std::max(0.0, elapsed_ - length) : 0;
        inner_->startWithTarget(target);
        ++rounds;
    }
    if (length > 0) {
        inner_->update(static_cast<float>(elapsed_ / length));
    }
}

// ---- EaseBounceOut ----------------------------------------------------------------------------

EaseBounceOut::EaseBounceOut(FiniteActionPtr inner)
    : FiniteTimeAction(inner ? inner->getDuration() : 0), inner_(std::move(inner)) {}

std::shared_ptr<Action> EaseBounceOut::clone() const {
    return create(inner_ ? std::static_pointer_cast<FiniteTimeAction>(inner_->clone()) : nullptr);
}

void EaseBounceOut::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    if (inner_) {
        inner_->startWithTarget(target);
    }
}

void EaseBounceOut::stop() {
    if (inner_ && inner_->getTarget() != nullptr) {
        inner_->stop();
    }
    FiniteTimeAction::stop();
}

void EaseBounceOut::update(float t) {
    if (inner_) {
        // The eased fraction falls as well as rises (nearly 1 just before t = 0.364, about 0.77 at
        // t = 0.5), so the inner update() must accept a value lower than the last.
        inner_->update(bounceOut(t));
    }
}

float EaseBounceOut::bounceOut(float t) {
    if (t >= 1.0f) {
        return 1.0f;  // the formula lands a rounding error away from 1
    }
    if (t <= 0.0f) {
        return 0.0f;
    }
    // k is 2.75 squared, so the first arc reaches 1 at t = 1 / 2.75. Each later arc is centred on
    // the offset taken from t, and its added constant is its lowest value; the arcs meet at 1. For
    // t = 0.5 the second arc gives 0.015625 + 0.75 = 0.765625. Changing one constant alone would
    // make the curve jump.
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) {
        return k * t * t;
    }
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

}  // namespace engine
