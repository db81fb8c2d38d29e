/*
 * Plays one finger for tests and scripts. The helpers find a node by path, work out its centre and
 * send touches under one fixed id through the director's dispatcher, so covering, clipping and
 * pausing count as they do for real input. Whether a node took the touch is read from the
 * dispatcher's claimants between press and release, since the release removes them. The dump at
 * the end only reads the tree.
 */
#include "engine/input/touch_testing.h"

#include <algorithm>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/input/touch.h"
#include "engine/widgets/text_field.h"
#include "engine/widgets/widget.h"

namespace engine::testing {
namespace {

// One id for all helpers, so they act as a single finger: a press while another is still down
// cancels the earlier touch.
constexpr int kTestTouchId = 9001;

TouchDispatcher& dispatcher() {
    return Director::instance().touchDispatcher();
}

bool holds(int id, const Node& node) {
    const auto claimants = dispatcher().claimantsOf(id);
    return std::find(claimants.begin(), claimants.end(), &node) != claimants.end();
}

std::shared_ptr<Node> lookUp(const Node& root, std::string_view path, const char* what) {
    auto node = root.findByPath(path);
    if (!node) {
        // A string_view need not end in a zero byte, hence the explicit length.
        log("%s: no node \"%.*s\" below \"%s\"", what, static_cast<int>(path.size()), path.data(),
            root.getName().c_str());
    }
    return node;
}

void dumpNode(const Node& node, const std::string& parentPath, std::string& out) {
    if (!node.isVisible()) {
        return;
    }
    std::string path = parentPath;
    if (!node.getName().empty()) {
        // An unnamed node adds no line and no path step: a button "ok" inside an unnamed node
        // inside "bg" is listed as "bg/ok".
        path = path.empty() ? node.getName() : path + "/" + node.getName();
        out += path;
        out += ' ';
        out += node.typeName();
        if (const auto* widget = dynamic_cast<const ui::Widget*>(&node)) {
            out += " \"" + widget->describeText() + "\"";
            if (!widget->isEnabled()) {
                out += " [disabled]";
            }
        }
        if (node.areListenersPaused()) {
            out += " [paused]";
        }
        out += '\n';
    }
    for (const auto& child : node.getChildren()) {
        dumpNode(*child, path, out);
    }
}

}  // namespace

Vec2 centreOf(const Node& node) {
    // Half the size in the node's own coordinates; the conversion then accounts for its ancestors'
    // positions and scales.
    const Size& s = node.getContentSize();
    return node.convertToWorldSpace({s.width / 2, s.height / 2});
}

void press(Vec2 point) {
    dispatcher().touchBegan(kTestTouchId, point);
}
void moveTo(Vec2 point) {
    dispatcher().touchMoved(kTestTouchId, point);
}
void release(Vec2 point) {
    dispatcher().touchEnded(kTestTouchId, point);
}

void touchAt(Vec2 point) {
    press(point);
    release(point);
}

bool tap(const Node& root, std::string_view path) {
    auto node = lookUp(root, path, "tap");
    if (!node) {
        return false;
    }
    const Vec2 centre = centreOf(*node);
    press(centre);
    // Has to be asked before the release, after which the touch has no claimants.
    const bool claimed = holds(kTestTouchId, *node);
    // The end reaches the node only if it can still receive (the began handler may hide it).
    const bool ends = claimed && TouchDispatcher::canReceive(*node);
    release(centre);
    return claimed && ends;
}

bool drag(const Node& root, std::string_view path, Vec2 delta, int steps) {
    auto node = lookUp(root, path, "drag");
    if (!node) {
        return false;
    }
    const Vec2 start = centreOf(*node);
    press(start);
    const bool claimed = holds(kTestTouchId, *node);
    // Zero or negative steps become one, which also keeps the division below valid.
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        // Measured from the start each time, so rounding does not add up. A delta of 80 in 4 steps
        // gives offsets of 20, 40, 60 and 80.
        moveTo(start + delta * (static_cast<float>(i) / static_cast<float>(steps)));
    }
    release(start + delta);
    return claimed;
}

bool type(const Node& root, std::string_view path, std::string_view text) {
    auto field = std::dynamic_pointer_cast<ui::TextField>(lookUp(root, path, "type"));
    // The order matters: only a field that was found is tapped, and only after the tap can it be
    // attached to the keyboard.
    if (!field || !tap(root, path) || !field->isAttachedWithIME()) {
        return false;
    }
    field->typeText(text);
    field->closeKeyboard();
    return true;
}

std::string screenDump(const Node& root) {
    std::string out;
    if (root.isVisible()) {
        for (const auto& child : root.getChildren()) {
            dumpNode(*child, "", out);
        }
    }
    return out;
}

}  // namespace engine::testing
