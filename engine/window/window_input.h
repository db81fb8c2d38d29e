#pragma once
// Turns the window's mouse and keyboard into the engine's input. The left mouse button is one
// finger (touch id 0): press, drag and release become began, moved and ended on the
// director's touch dispatcher, at the design point under the cursor; losing the window's
// focus mid-press cancels the touch. Typed text goes to the text field that holds the
// keyboard; backspace deletes a character; Return closes the keyboard, as a phone's "done"
// key does. The mouse wheel scrolls the topmost list or page view under the cursor.

#include "engine/core/geometry.h"

union SDL_Event;

namespace engine {

class Node;
namespace ui {
class TextField;
}

class WindowInput {
public:
    // Drawable pixels per window coordinate (above 1 on a high-density screen).
    void setPixelDensity(float x, float y) { densityX_ = x, densityY_ = y; }

    // Handles one event; false for events that are not input.
    bool handle(const SDL_Event& event);

    bool isPressed() const { return pressed_; }

    // The design point of a window coordinate (origin top-left, as the mouse reports it),
    // taken at the centre of its pixel.
    Vec2 toDesign(int windowX, int windowY) const;

private:
    float densityX_ = 1.0f;
    float densityY_ = 1.0f;
    bool pressed_ = false;
};

// The visible text field below root that holds the keyboard, or null.
ui::TextField* focusedTextField(Node& root);

// Design units a list moves for one notch of the mouse wheel.
inline constexpr float kWheelStep = 40.0f;

// Scrolls the topmost visible list view or page view under the design point (whose listeners
// are not paused): a list by kWheelStep a notch (dy > 0, the wheel turned away from the
// player, shows earlier items), a page view by one page a turn. False when nothing is there.
bool scrollUnder(Node& root, Vec2 point, int dx, int dy);

}  // namespace engine
