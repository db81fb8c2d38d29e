/*
 * Packages a callback, a jump to a position, a visibility change or a detach as an action that can
 * stand in a sequence. The parameters are fixed at construction, and update applies them to
 * whatever node is the target at that moment. create returns the action in a shared_ptr, and clone
 * calls create with the stored parameters alone, so the copy takes over nothing from the
 * original's run.
 */
#pragma once
// Actions that act once, at their turn in a sequence.

#include <functional>
#include <memory>

#include "engine/core/action.h"
#include "engine/core/geometry.h"

namespace engine {

class CallFunc : public ActionInstant {
public:
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    static std::shared_ptr<CallFunc> create(std::function<void()> fn) {
        return std::make_shared<CallFunc>(std::move(fn));
    }
    // Copies the std::function with its captures: values captured by copy are duplicated, while
    // captured references still point to the same variables for both actions. An empty function is
    // allowed and makes update do nothing.
    std::shared_ptr<Action> clone() const override { return create(fn_); }
    void update(float) override;

private:
    std::function<void()> fn_;
};

// A callback that receives the target node.
class CallFuncN : public ActionInstant {
public:
    explicit CallFuncN(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    static std::shared_ptr<CallFuncN> create(std::function<void(Node*)> fn) {
        return std::make_shared<CallFuncN>(std::move(fn));
    }
    std::shared_ptr<Action> clone() const override { return create(fn_); }
    void update(float) override;

private:
    std::function<void(Node*)> fn_;
};

class Place : public ActionInstant {
public:
    explicit Place(Vec2 p) : position_(p) {}
    static std::shared_ptr<Place> create(Vec2 p) { return std::make_shared<Place>(p); }
    std::shared_ptr<Action> clone() const override { return create(position_); }
    void update(float) override;

private:
    // An absolute position for setPosition, so running the action twice leaves the node in the
    // same place.
    Vec2 position_;
};

class Show : public ActionInstant {
public:
    static std::shared_ptr<Show> create() { return std::make_shared<Show>(); }
    std::shared_ptr<Action> clone() const override { return create(); }
    void update(float) override;
};

class Hide : public ActionInstant {
public:
    static std::shared_ptr<Hide> create() { return std::make_shared<Hide>(); }
    std::shared_ptr<Action> clone() const override { return create(); }
    void update(float) override;
};

// Detaches the node from its parent at its turn (with clean-up by default, which also stops
// the sequence that holds this action).
class RemoveSelf : public ActionInstant {
public:
    explicit RemoveSelf(bool cleanup = true) : cleanup_(cleanup) {}
    static std::shared_ptr<RemoveSelf> create(bool cleanup = true) {
        return std::make_shared<RemoveSelf>(cleanup);
    }
    std::shared_ptr<Action> clone() const override { return create(cleanup_); }
    void update(float) override;

private:
    // Passed on at removal; with false the node is detached but its sequence can go on once it is
    // back on screen.
    bool cleanup_;
};

}  // namespace engine
