#pragma once
// A picture shown in part: radial (a clock hand sweeping from 12 o'clock) or bar (filling
// along barChangeRate from the midpoint). Percentage 0..100, clamped.

#include <memory>
#include <string>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    ProgressTimer();
    static std::shared_ptr<ProgressTimer> create(const std::string& picture = "");
    const char* typeName() const override { return "ProgressTimer"; }

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setPercentage(float percent);
    float getPercentage() const { return percent_; }
    void setPicture(std::string name) { picture_ = std::move(name); }
    const std::string& getPicture() const { return picture_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }
    void setMidpoint(Vec2 p) { midpoint_ = p; }
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 r) { barChangeRate_ = r; }
    Vec2 getBarChangeRate() const { return barChangeRate_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override {
        return std::make_shared<ProgressTimer>(*this);
    }

private:
    Type type_ = Type::RADIAL;
    float percent_ = 0;
    std::string picture_;
    bool reverse_ = false;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 0};
};

// Moves a progress timer's percentage to a value (from where it is, or from a given start).
// On a node that is not a progress timer it does nothing.
class ProgressTo : public FiniteTimeAction {
public:
    ProgressTo(float duration, float to) : FiniteTimeAction(duration), to_(to) {}
    static std::shared_ptr<ProgressTo> create(float duration, float percent) {
        return std::make_shared<ProgressTo>(duration, percent);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration(), to_); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float to_;
    float from_ = 0;
};

class ProgressFromTo : public ProgressTo {
public:
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, to), start_(from) {}
    static std::shared_ptr<ProgressFromTo> create(float duration, float from, float to) {
        return std::make_shared<ProgressFromTo>(duration, from, to);
    }
    std::shared_ptr<Action> clone() const override { return create(getDuration(), start_, to_); }
    void startWithTarget(Node* target) override;

private:
    float start_;
};

}  // namespace engine
