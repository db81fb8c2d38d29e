#pragma once
// Actions change a node over time on the frame clock. An action is started on its target,
// stepped once per frame with the frame's dt, and stopped when done (or when the node stops
// it or is cleaned up).
//
// Time: an interval action keeps the total time it has run and maps it to a fraction
// 0..1 of its duration, so the time left over when one step of a sequence ends goes to the
// next step (0.1 s + 0.2 s finish after frames summing to 0.3 s). A fraction of 1 sets the
// exact target value.

#include <memory>

namespace engine {

class Node;

// Time closer than this to the end counts as the end: float frame steps (3 x 0.1f) do not sum
// exactly to the duration.
inline constexpr double kTimeEpsilon = 1e-5;

class Action : public std::enable_shared_from_this<Action> {
public:
    static constexpr int kInvalidTag = -1;
    virtual ~Action() = default;

    // A fresh, unstarted copy (to run the same action on another node).
    virtual std::shared_ptr<Action> clone() const = 0;

    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once when the action ends or is stopped; the target is forgotten.
    virtual void stop() { target_ = nullptr; }
    // One frame of dt seconds.
    virtual void step(float dt) = 0;
    virtual bool isDone() const = 0;
    // True while a step would change nothing and the action cannot end (a timeline paused at
    // a frame): the frame passes a node by when all its actions are idle.
    virtual bool isIdle() const { return false; }

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    Node* target_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a duration. Subclasses implement update(t) for t in [0, 1].
class FiniteTimeAction : public Action {
public:
    explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}

    float getDuration() const { return duration_; }
    double getElapsed() const { return elapsed_; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Applies the state at fraction t of the duration (1 = the end state, exactly).
    virtual void update(float t) = 0;

    // For containers that drive children by time: runs the child up to `elapsed` seconds
    // since its start; returns the time left over past its end (0 if not finished).
    double advanceTo(double elapsed);

protected:
    bool started_ = false;

private:
    float duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

using ActionInterval = FiniteTimeAction;

// A zero-length action: it acts once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant() : FiniteTimeAction(0) {}
};

}  // namespace engine
