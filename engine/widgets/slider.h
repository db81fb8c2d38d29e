#pragma once
// A horizontal slider with a ball; percent 0..100 (whole numbers) along its width. Pressing
// moves the ball to the finger (ON_SLIDEBALL_DOWN, and ON_PERCENTAGE_CHANGED if it changed),
// every move that changes the percent reports ON_PERCENTAGE_CHANGED, lifting the finger
// reports ON_SLIDEBALL_UP (ON_SLIDEBALL_CANCEL when the touch is cancelled).

#include <functional>
#include <memory>
#include <string>

#include "engine/widgets/widget.h"

namespace engine::ui {

class Slider : public Widget {
public:
    enum class EventType {
        ON_PERCENTAGE_CHANGED,
        ON_SLIDEBALL_DOWN,
        ON_SLIDEBALL_UP,
        ON_SLIDEBALL_CANCEL
    };
    using EventCallback = std::function<void(Node* sender, EventType type)>;

    Slider();
    static std::shared_ptr<Slider> create() { return engine::create<Slider>(); }
    const char* typeName() const override { return "Slider"; }

    // Clamped to 0..maximum; no event.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    void setMaxPercent(int maximum);
    int getMaxPercent() const { return maxPercent_; }

    void loadBarTexture(const std::string& name, TextureResType type = TextureResType::LOCAL) {
        bar_ = name, resType_ = type;
    }
    void loadProgressBarTexture(const std::string& name,
                                TextureResType type = TextureResType::LOCAL) {
        progressBar_ = name, resType_ = type;
    }
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "",
                              TextureResType type = TextureResType::LOCAL);
    const std::string& getBarTexture() const { return bar_; }
    const std::string& getBallTexture() const { return ballNormal_; }

    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    std::string describeText() const override { return std::to_string(percent_); }
    void onTouchEnded(const Touch& touch) override;

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Slider>(*this); }
    void onPressed() override;
    void onMovedWhilePressed() override;
    void onReleased() override;
    void onCancelled() override;

private:
    int percentAt(Vec2 worldPoint) const;
    void moveBallTo(Vec2 worldPoint);
    void emitEvent(EventType type);

    bool ending_ = false;  // inside onTouchEnded: an end off the bar is no cancellation
    int percent_ = 0;
    int maxPercent_ = 100;
    std::string bar_, progressBar_, ballNormal_, ballPressed_, ballDisabled_;
    TextureResType resType_ = TextureResType::LOCAL;
    EventCallback eventCallback_;
};

}  // namespace engine::ui
