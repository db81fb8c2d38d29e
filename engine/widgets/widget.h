#pragma once
// The base of every interactive element. A widget takes a touch that begins inside its bounds
// while it is enabled (with every widget ancestor), touchable and visible, reports
// BEGAN / MOVED / ENDED / CANCELED to its touch listener, and is highlighted while the finger
// stays on it. A touch that ends off the widget reports CANCELED, not ENDED.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/node.h"

namespace engine::ui {

enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };

// Where a picture name is looked up: a file, or a frame of a loaded sheet.
enum class TextureResType { LOCAL, PLIST };

class Widget : public Node {
public:
    using TouchCallback = std::function<void(Node* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Node* sender)>;

    Widget();
    static std::shared_ptr<Widget> create() { return engine::create<Widget>(); }
    const char* typeName() const override { return "Widget"; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Enabled itself and through every widget ancestor.
    bool isEnabledInTree() const;
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setBright(bool bright) { bright_ = bright; }
    bool isBright() const { return bright_; }
    bool isHighlighted() const { return highlighted_; }
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }

    // The widget's own rectangle (0, 0, width, height) contains the world point.
    virtual bool hitTest(Vec2 worldPoint) const;
    // Where the current touch is, in world space (valid during handlers).
    const Vec2& getTouchBeganPosition() const { return touchBegan_; }
    const Vec2& getTouchMovePosition() const { return touchMoved_; }
    const Vec2& getTouchEndPosition() const { return touchEnded_; }

    void addTouchEventListener(TouchCallback callback) { touchCallback_ = std::move(callback); }
    // Called on an ENDED touch (after the touch listener).
    void addClickEventListener(ClickCallback callback) { clickCallback_ = std::move(callback); }

    // The text the widget shows, for screen dumps ("" when none).
    virtual std::string describeText() const { return {}; }

    bool handlesTouches() const override;
    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    bool swallowsTouches() const override { return swallow_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Widget>(*this); }

    // Hooks for subclasses: the widget's own reaction before the listeners hear of it.
    virtual void onPressed() {}
    virtual void onMovedWhilePressed() {}
    virtual void onReleased() {}
    virtual void onCancelled() {}

    void emit(TouchEventType type);

private:
    bool enabled_ = true;
    bool touchEnabled_ = false;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    Vec2 touchBegan_, touchMoved_, touchEnded_;
    TouchCallback touchCallback_;
    ClickCallback clickCallback_;
};

// A plain container ("Panel" in layout files) with an optional background colour or picture
// and optional clipping.
class Layout : public Widget {
public:
    Layout();
    static std::shared_ptr<Layout> create() { return engine::create<Layout>(); }
    const char* typeName() const override { return "Panel"; }

    void setBackGroundImage(std::string name, TextureResType type = TextureResType::LOCAL) {
        backgroundImage_ = std::move(name);
        backgroundType_ = type;
    }
    const std::string& getBackGroundImage() const { return backgroundImage_; }
    void setBackGroundColor(Color3B c) { backgroundColor_ = c, hasBackgroundColor_ = true; }
    bool hasBackGroundColor() const { return hasBackgroundColor_; }
    Color3B getBackGroundColor() const { return backgroundColor_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    bool clipsChildren() const override { return clipping_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Layout>(*this); }

private:
    std::string backgroundImage_;
    TextureResType backgroundType_ = TextureResType::LOCAL;
    Color3B backgroundColor_;
    bool hasBackgroundColor_ = false;
    bool clipping_ = false;
};

}  // namespace engine::ui
