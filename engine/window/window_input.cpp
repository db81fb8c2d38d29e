/*
 * Routes each SDL event by its type: mouse buttons and motion pass through toDesign to the
 * director's touch dispatcher, text and key presses go to a field found by searching the running
 * scene, and wheel turns go to a scrollable widget found by a second tree walk. The pressed_ flag
 * is the one thing handle changes in its own object, and it ensures that a move, end or cancel
 * follows a began. The result tells the caller whether the event was taken.
 */
#include "engine/window/window_input.h"

#include <SDL.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/text_field.h"

namespace engine {
namespace {

constexpr int kMouseTouchId = 0;

ui::TextField* focusedFieldOfRunningScene() {
    const auto& scene = Director::instance().runningScene();
    return scene ? focusedTextField(*scene) : nullptr;
}

bool handleKey(const SDL_KeyboardEvent& key) {
    ui::TextField* field = focusedFieldOfRunningScene();
    if (!field) {
        return false;
    }
    // Printable keys fall to the default, because their characters arrive separately as
    // SDL_TEXTINPUT; typing them here as well would double them.
    switch (key.keysym.sym) {
        case SDLK_BACKSPACE:
            field->typeBackspace();
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            field->closeKeyboard();
            return true;
        default:
            return false;
    }
}

// The last scrollable node in drawing order whose bounds hold the point.
void findScrollable(Node& node, Vec2 point, ui::Widget*& found) {
    // Returning here prunes the whole subtree, so a list inside a hidden or paused dialog cannot
    // be picked.
    if (!node.isVisible() || node.areListenersPaused()) {
        return;
    }
    const auto& children = node.getChildren();
    size_t i = 0;
    // Children with a negative local z draw behind their parent, so they are visited before it.
    // The scan stops at the first non-negative z and thus relies on the children being sorted by
    // z.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        findScrollable(*children[i], point, found);
    }
    auto* widget = dynamic_cast<ui::Widget*>(&node);
    if (widget && (dynamic_cast<ui::ListView*>(widget) || dynamic_cast<ui::PageView*>(widget)) &&
        widget->isEnabledInTree() && widget->hitTest(point)) {
        // Overwriting an earlier match is what makes the topmost widget win, since later visits
        // are drawn above.
        found = widget;
    }
    for (; i < children.size(); ++i) {
        findScrollable(*children[i], point, found);
    }
}

}  // namespace

bool scrollUnder(Node& root, Vec2 point, int dx, int dy) {
    ui::Widget* found = nullptr;
    findScrollable(root, point, found);
    if (auto* list = dynamic_cast<ui::ListView*>(found)) {
        const bool vertical = list->getDirection() == ui::ListView::Direction::VERTICAL;
        // A horizontal list takes the plain wheel too, for a mouse without a sideways wheel.
        const int notches = vertical ? -dy : (dx != 0 ? dx : -dy);
        // With dy = -3 over a vertical list, notches is 3 and the offset grows by 3 * 40 = 120.
        list->scrollBy(static_cast<float>(notches) * kWheelStep);
        return true;
    }
    if (auto* pages = dynamic_cast<ui::PageView*>(found)) {
        const int towardsEnd = dx != 0 ? dx : -dy;
        const long current = pages->getCurrentPageIndex();
        // Only the sign counts, so a turn of 5 notches still moves one page. Signed arithmetic
        // lets a step back from page 0 give -1, which the range check rejects.
        const long next = current + (towardsEnd > 0 ? 1 : towardsEnd < 0 ? -1 : 0);
        if (current >= 0 && next >= 0 && next < static_cast<long>(pages->getPageCount()) &&
            next != current) {
            pages->scrollToPage(static_cast<size_t>(next));
        }
        // The turn counts as taken even at the first or last page.
        return true;
    }
    return false;
}

Vec2 WindowInput::toDesign(int windowX, int windowY) const {
    const Director& director = Director::instance();
    // Window pixels for the director count from the bottom-left corner.
    const float x = (static_cast<float>(windowX) + 0.5f) * densityX_;
    // In a 720-high frame at density 1, window y 595 becomes 720 - 595.5 = 124.5.
    const float y =
        director.getFrameSize().height - (static_cast<float>(windowY) + 0.5f) * densityY_;
    return director.convertWindowToDesign({x, y});
}

bool WindowInput::handle(const SDL_Event& event) {
    TouchDispatcher& touches = Director::instance().touchDispatcher();
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button != SDL_BUTTON_LEFT || pressed_)
                return false;
            pressed_ = true;
            touches.touchBegan(kMouseTouchId, toDesign(event.button.x, event.button.y));
            return true;
        case SDL_MOUSEMOTION:
            if (!pressed_)
                return false;
            touches.touchMoved(kMouseTouchId, toDesign(event.motion.x, event.motion.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT || !pressed_)
                return false;
            // Cleared before the dispatch, so a listener that asks isPressed() already sees the
            // release.
            pressed_ = false;
            touches.touchEnded(kMouseTouchId, toDesign(event.button.x, event.button.y));
            return true;
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_FOCUS_LOST || !pressed_)
                return false;
            pressed_ = false;
            touches.touchCancelled(kMouseTouchId, {});
            return true;
        case SDL_TEXTINPUT:
            if (ui::TextField* field = focusedFieldOfRunningScene()) {
                field->typeText(event.text.text);
                return true;
            }
            return false;
        case SDL_KEYDOWN:
            return handleKey(event.key);
        case SDL_MOUSEWHEEL: {
            const auto& scene = Director::instance().runningScene();
            if (!scene) {
                return false;
            }
            int dx = event.wheel.x, dy = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dx = -dx, dy = -dy;
            }
            return scrollUnder(*scene, toDesign(event.wheel.mouseX, event.wheel.mouseY), dx, dy);
        }
        default:
            return false;
    }
}

ui::TextField* focusedTextField(Node& root) {
    if (!root.isVisible()) {
        return nullptr;
    }
    // Parents are tested before children, and the first match ends the search.
    if (auto* field = dynamic_cast<ui::TextField*>(&root); field && field->isAttachedWithIME()) {
        return field;
    }
    for (const auto& child : root.getChildren()) {
        if (ui::TextField* found = focusedTextField(*child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace engine
