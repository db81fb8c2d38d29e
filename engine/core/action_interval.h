/*
 * Describes timed changes to position, opacity, rotation and scale, plus a plain wait. Each action
 * keeps its goal from construction, while the starting value is read from the node only when the
 * action starts, so one queued late in a sequence begins from whatever the earlier steps left
 * behind. clone passes on the duration and the goal but not the recorded start, which the copy
 * reads from its own node.
 */
#pragma once
// Actions that change one property of their node over a duration.

#include <cstdint>
#include <memory>

#include "engine/core/action.h"
#include "engine/core/geometry.h"

namespace engine {

// Only takes up time: update is empty, so the node is untouched while the duration runs.
class DelayTime : public FiniteTimeAction {
public:
    using FiniteTimeAction::FiniteTimeAction;
    static std::shared_ptr<DelayTime> create(float duration) {
        return std::make_shared<DelayTime>(duration);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration()); }
    void update(float) override {}
};

// Goes to an absolute position, so the speed depends on how far away the node is at the start.
class MoveTo : public FiniteTimeAction {
public:
    MoveTo(float duration, Vec2 target) : FiniteTimeAction(duration), target_(target) {}
    static std::shared_ptr<MoveTo> create(float duration, Vec2 target) {
        return std::make_shared<MoveTo>(duration, target);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration(), target_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 target_;
    // Set by startWithTarget; it has no meaning before then.
    Vec2 start_;
};

// Moves by an offset from wherever the node is at the start, so starting it again carries the node
// further.
class MoveBy : public FiniteTimeAction {
public:
    MoveBy(float duration, Vec2 delta) : FiniteTimeAction(duration), delta_(delta) {}
    static std::shared_ptr<MoveBy> create(float duration, Vec2 delta) {
        return std::make_shared<MoveBy>(duration, delta);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration(), delta_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 delta_;
    Vec2 start_;
};

class FadeTo : public FiniteTimeAction {
public:
    FadeTo(float duration, uint8_t opacity) : FiniteTimeAction(duration), to_(opacity) {}
    static std::shared_ptr<FadeTo> create(float duration, uint8_t opacity) {
        return std::make_shared<FadeTo>(duration, opacity);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration(), to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    uint8_t to_;
    // Replaced by the node's real opacity at the start.
    uint8_t from_ = 255;
};

// Fades to fully opaque / fully transparent.
class FadeIn : public FadeTo {
public:
    // Starts from the current opacity, not from 0, so a node that is already opaque shows no
    // change.
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    static std::shared_ptr<FadeIn> create(float duration) {
        return std::make_shared<FadeIn>(duration);
    }
    // Overridden so that the copy is again a FadeIn; the inherited clone would return a plain
    // FadeTo.
    std::shared_ptr<Action> clone() const override { return create(getDuration()); }
};

// Changes opacity only: the node stays attached and its visible flag is not touched.
class FadeOut : public FadeTo {
public:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    static std::shared_ptr<FadeOut> create(float duration) {
        return std::make_shared<FadeOut>(duration);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration()); }
};

// Rotates to an angle in degrees, the short way round (as the angle is taken modulo 360).
class RotateTo : public FiniteTimeAction {
public:
    RotateTo(float duration, float degrees) : FiniteTimeAction(duration), to_(degrees) {}
    static std::shared_ptr<RotateTo> create(float duration, float degrees) {
        return std::make_shared<RotateTo>(duration, degrees);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration(), to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Kept as given, without reducing it modulo 360, so a request for 370 ends with a rotation of
    // 370.
    float to_;
    float from_ = 0;
    // Signed turn worked out at the start; negative means the angle decreases.
    float delta_ = 0;
};

// Rotates by an angle in degrees (any size, no wrapping).
class RotateBy : public FiniteTimeAction {
public:
    RotateBy(float duration, float degrees) : FiniteTimeAction(duration), by_(degrees) {}
    static std::shared_ptr<RotateBy> create(float duration, float degrees) {
        return std::make_shared<RotateBy>(duration, degrees);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration(), by_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    // Added in full to the starting angle, so 720 makes two whole turns.
    float by_;
    float from_ = 0;
};

class ScaleTo : public FiniteTimeAction {
public:
    // One factor for both axes; the other constructor does the work.
    ScaleTo(float duration, float s) : ScaleTo(duration, s, s) {}
    ScaleTo(float duration, float sx, float sy) : FiniteTimeAction(duration), toX_(sx), toY_(sy) {}
    static std::shared_ptr<ScaleTo> create(float duration, float s) {
        return std::make_shared<ScaleTo>(duration, s);
    }
    static std::shared_ptr<ScaleTo> create(float duration, float sx, float sy) {
        return std::make_shared<ScaleTo>(duration, sx, sy);
    }
    // Passes both factors, so uniform and per-axis scaling are copied alike.
    std::shared_ptr<Action> clone() const override { return create(getDuration(), toX_, toY_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float toX_, toY_;
    float fromX_ = 1, fromY_ = 1;
};

}  // namespace engine
