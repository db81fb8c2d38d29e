#pragma once
// Actions made of other actions: in turn, together, repeated, eased.

#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/action.h"

namespace engine {

using FiniteActionPtr = std::shared_ptr<FiniteTimeAction>;

// Runs its steps one after the other; a step's leftover time goes to the next one.
class Sequence : public FiniteTimeAction {
public:
    explicit Sequence(std::vector<FiniteActionPtr> steps);
    static std::shared_ptr<Sequence> create(std::vector<FiniteActionPtr> steps) {
        return std::make_shared<Sequence>(std::move(steps));
    }
    static std::shared_ptr<Sequence> create(std::initializer_list<FiniteActionPtr> steps) {
        return std::make_shared<Sequence>(std::vector<FiniteActionPtr>(steps));
    }
    std::shared_ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteActionPtr> steps_;
    std::vector<double> ends_;  // cumulative end time of each step
    size_t current_ = 0;
    bool currentStarted_ = false;
};

// Runs its children together; done when the longest is done.
class Spawn : public FiniteTimeAction {
public:
    explicit Spawn(std::vector<FiniteActionPtr> children);
    static std::shared_ptr<Spawn> create(std::vector<FiniteActionPtr> children) {
        return std::make_shared<Spawn>(std::move(children));
    }
    static std::shared_ptr<Spawn> create(std::initializer_list<FiniteActionPtr> children) {
        return std::make_shared<Spawn>(std::vector<FiniteActionPtr>(children));
    }
    std::shared_ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteActionPtr> children_;
    std::vector<bool> finished_;
};

// Runs an action `times` times in a row.
class Repeat : public FiniteTimeAction {
public:
    Repeat(FiniteActionPtr inner, unsigned times);
    static std::shared_ptr<Repeat> create(FiniteActionPtr inner, unsigned times) {
        return std::make_shared<Repeat>(std::move(inner), times);
    }
    std::shared_ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    FiniteActionPtr inner_;
    unsigned times_;
    unsigned completed_ = 0;
};

// Runs an action again and again until stopped.
class RepeatForever : public Action {
public:
    explicit RepeatForever(FiniteActionPtr inner) : inner_(std::move(inner)) {}
    static std::shared_ptr<RepeatForever> create(FiniteActionPtr inner) {
        return std::make_shared<RepeatForever>(std::move(inner));
    }
    std::shared_ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }

private:
    FiniteActionPtr inner_;
    double elapsed_ = 0;  // time since the current round started
};

// Bounce-out easing of an inner action's time: overshoots nothing, ends exactly at 1.
class EaseBounceOut : public FiniteTimeAction {
public:
    explicit EaseBounceOut(FiniteActionPtr inner);
    static std::shared_ptr<EaseBounceOut> create(FiniteActionPtr inner) {
        return std::make_shared<EaseBounceOut>(std::move(inner));
    }
    std::shared_ptr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    // The easing curve itself: 0 -> 0, 1 -> 1.
    static float bounceOut(float t);

private:
    FiniteActionPtr inner_;
};

}  // namespace engine
