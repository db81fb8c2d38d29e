/*
 * Turns a progress fraction into a property value. startWithTarget records the node's current
 * value, and update computes the new value from that record instead of adding to the last one, so
 * frame count causes no drift and changes made elsewhere to the same property are overwritten.
 * startWithTarget must run before update and needs a non-null node, while update does nothing
 * without a target.
 */
#include "engine/core/action_interval.h"

#include <algorithm>
#include <cmath>

#include "engine/core/node.h"

namespace engine {
namespace {

float lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

}  // namespace

// A fraction of 1 always sets the exact end value: floating-point steps would otherwise leave
// the node a hair short of where it was sent.

void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveTo::update(float t) {
    if (Node* node = getTarget()) {
        node->setPosition(
            t >= 1.0f ? target_ : Vec2{lerp(start_.x, target_.x, t), lerp(start_.y, target_.y, t)});
    }
}

void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (Node* node = getTarget()) {
        // Fractions above 1 are held at 1, so a long last frame cannot overshoot the offset.
        node->setPosition(start_ + delta_ * (t >= 1.0f ? 1.0f : t));
    }
}

void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (Node* node = getTarget()) {
        const float value = t >= 1.0f ? to_ : lerp(from_, to_, t);
        // Clamping comes before the cast because a value outside 0 to 255 does not fit uint8_t.
        // From 200 to 17 at half time gives 108.5, stored as 109.
        node->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
    }
}

void RotateTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getRotation();
    // From 350 to 10 the difference is -340, which becomes +20 below, so the node turns forward
    // through 360.
    float delta = std::fmod(to_, 360.0f) - std::fmod(from_, 360.0f);
    if (delta > 180.0f) {
        delta -= 360.0f;
    } else if (delta < -180.0f) {
        delta += 360.0f;
    }
    delta_ = delta;
}

void RotateTo::update(float t) {
    if (Node* node = getTarget()) {
        // The end is the requested angle, not from_ + delta_: going from 350 to 10 finishes at 10
        // rather than 370.
        node->setRotation(t >= 1.0f ? to_ : from_ + delta_ * t);
    }
}

void RotateBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    from_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (Node* node = getTarget()) {
        node->setRotation(from_ + by_ * (t >= 1.0f ? 1.0f : t));
    }
}

void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    fromX_ = target->getScaleX();
    fromY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (Node* node = getTarget()) {
        if (t >= 1.0f) {
            node->setScale(toX_, toY_);
        } else {
            node->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
        }
    }
}

}  // namespace engine
