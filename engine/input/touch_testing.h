#pragma once
// Helpers for tests and automation scripts: touch widgets by name path through the real
// dispatcher, type into text fields, and dump what a screen shows.

#include <string>
#include <string_view>

#include "engine/core/geometry.h"

namespace engine {
class Node;
}

namespace engine::testing {

// Taps the centre of the node at `path` below `root` (began then ended, through the director's
// dispatcher over the running scene). True when that node received both; false when it is
// missing, covered, hidden, disabled, paused or not touchable.
bool tap(const Node& root, std::string_view path);
// Presses at the node's centre, moves by `delta` in `steps` moves, releases. True when the
// node received the touch.
bool drag(const Node& root, std::string_view path, Vec2 delta, int steps = 4);
// Raw touches at design points.
void touchAt(Vec2 point);
void press(Vec2 point);
void moveTo(Vec2 point);
void release(Vec2 point);
// The world centre of a node's bounds.
Vec2 centreOf(const Node& node);

// Taps a text field (attaching the keyboard), types `text` and detaches. False when the field
// is missing or does not take the tap.
bool type(const Node& root, std::string_view path, std::string_view text);

// One line per visible named node below root: "<path> <Type> \"<text>\"" with [disabled],
// [selected], [paused] marks. Password fields show their mask, never the text.
std::string screenDump(const Node& root);

}  // namespace engine::testing
