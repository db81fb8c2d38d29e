/*
 * Turns a JSON layout into a tree of nodes and, if the document has one, a timeline that animates
 * it. The text comes from a reader function or a string, is parsed, and is then walked
 * recursively; the timeline is built last because its tracks are checked against the finished
 * tree. For files the parsed document is shared through a cache, while the nodes are built anew on
 * each load. A bad document throws from wherever it is noticed, and buildLayout turns that into
 * one log line and an empty result, so callers get a null root and never half a tree.
 */
#include "engine/layout/layout_loader.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/core/scene.h"
#include "engine/layout/parsed_layout_cache.h"
#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/page_view.h"
#include "engine/widgets/progress_timer.h"
#include "engine/widgets/slider.h"
#include "engine/widgets/sprite.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "engine/widgets/web_view.h"

namespace engine {
namespace {

using json = nlohmann::json;

// Layout files are small; these bounds only stop a broken or hostile file from exhausting
// memory or the stack.
constexpr size_t kMaxFileBytes = 16u << 20;
// The root has depth 0 and depth 64 still passes, so a file may have 65 levels.
constexpr int kMaxDepth = 64;
// Counts every node of one document, stencils and their children included.
constexpr size_t kMaxNodes = 100000;

// A reason why the file is not a valid layout; caught once, at the top.
struct LayoutError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Puts the node's path before the reason, as in "Menu/ok: node without "type"". It never returns,
// which is why functions with a result may end in a call to it.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    throw LayoutError(where.empty() ? what : where + ": " + what);
}

// ---- typed field readers ------------------------------------------------------------------

float number(const json& v, const std::string& where, const char* key) {
    if (!v.is_number()) {
        fail(where, std::string("\"") + key + "\" must be a number");
    }
    const double d = v.get<double>();
    // Checked as a double, before the narrowing to float. The finite test is needed as well, since
    // a NaN compares false with any limit.
    if (!std::isfinite(d) || std::fabs(d) > 1e9) {
        fail(where, std::string("\"") + key + "\" is out of range");
    }
    return static_cast<float>(d);
}

// Takes only numbers written as integers: 20 passes, 20.0 does not. Callers must pass limits that
// fit an int, so that the final cast keeps the value.
int integer(const json& v, const std::string& where, const char* key, long lo, long hi) {
    if (!v.is_number_integer()) {
        fail(where, std::string("\"") + key + "\" must be a whole number");
    }
    const long value = v.get<long>();
    if (value < lo || value > hi) {
        fail(where, std::string("\"") + key + "\" must be between " + std::to_string(lo) + " and " +
                        std::to_string(hi));
    }
    return static_cast<int>(value);
}

bool boolean(const json& v, const std::string& where, const char* key) {
    // Strict on purpose of the format: 0, 1 or "true" in quotes are refused.
    if (!v.is_boolean()) {
        fail(where, std::string("\"") + key + "\" must be true or false");
    }
    return v.get<bool>();
}

std::string text(const json& v, const std::string& where, const char* key) {
    if (!v.is_string()) {
        fail(where, std::string("\"") + key + "\" must be a string");
    }
    return v.get<std::string>();
}

Vec2 pair(const json& v, const std::string& where, const char* key) {
    if (!v.is_array() || v.size() != 2) {
        fail(where, std::string("\"") + key + "\" must be [x, y]");
    }
    return {number(v[0], where, key), number(v[1], where, key)};
}

Color3B colour(const json& v, const std::string& where, const char* key) {
    if (!v.is_array() || v.size() != 3) {
        fail(where, std::string("\"") + key + "\" must be [r, g, b]");
    }
    // The range check comes before the cast, which would otherwise turn 256 into 0 without a word.
    return {static_cast<uint8_t>(integer(v[0], where, key, 0, 255)),
            static_cast<uint8_t>(integer(v[1], where, key, 0, 255)),
            static_cast<uint8_t>(integer(v[2], where, key, 0, 255))};
}

// Calls apply(value) when the object has the key.
template <class F>
void with(const json& object, const char* key, F apply) {
    // A missing key leaves the default alone. A key with the value null counts as present and is
    // handed on, where the typed readers refuse it.
    if (auto it = object.find(key); it != object.end()) {
        apply(*it);
    }
}

// "file" is the default and "sheet" selects pictures from a sprite sheet. makeTyped calls this for
// each node, so a bad value fails the load even on a type that shows no picture.
ui::TextureResType pictureSource(const json& object, const std::string& where) {
    ui::TextureResType type = ui::TextureResType::LOCAL;
    with(object, "pictureSource", [&](const json& v) {
        const std::string s = text(v, where, "pictureSource");
        if (s == "sheet") {
            type = ui::TextureResType::PLIST;
        } else if (s != "file") {
            fail(where, "\"pictureSource\" must be \"file\" or \"sheet\"");
        }
    });
    return type;
}

// ---- node building ------------------------------------------------------------------------

struct Builder {
    // Runs on through the whole recursion, so a Builder serves one document only.
    size_t nodes = 0;

    std::shared_ptr<Node> build(const json& object, const std::string& where, int depth);

    void applyCommon(Node& node, const json& o, const std::string& where);
    void applyWidget(ui::Widget& widget, const json& o, const std::string& where);
    // The depth is passed along just for a ClippingNode, whose stencil is built from inside this
    // function.
    std::shared_ptr<Node> makeTyped(const std::string& type, const json& o,
                                    const std::string& where, int depth);
};

// Runs after the type's own keys, so a "size" in the file is applied after any picture has been
// loaded and has the last word.
void Builder::applyCommon(Node& node, const json& o, const std::string& where) {
    with(o, "name", [&](const json& v) { node.setName(text(v, where, "name")); });
    with(o, "tag", [&](const json& v) {
        // The lowest int is written as a subtraction because 2147483648 alone does not fit a
        // 32-bit long.
        node.setTag(integer(v, where, "tag", -2147483647L - 1, 2147483647L));
    });
    with(o, "position", [&](const json& v) { node.setPosition(pair(v, where, "position")); });
    with(o, "anchor", [&](const json& v) { node.setAnchorPoint(pair(v, where, "anchor")); });
    with(o, "size", [&](const json& v) {
        const Vec2 s = pair(v, where, "size");
        // Zero is allowed, only negative sizes are refused.
        if (s.x < 0 || s.y < 0) {
            fail(where, "\"size\" must not be negative");
        }
        node.setContentSize({s.x, s.y});
    });
    with(o, "scale", [&](const json& v) {
        // A single number scales both axes alike; [2, 1] scales only the width. Negative factors
        // are let through.
        if (v.is_array()) {
            const Vec2 s = pair(v, where, "scale");
            node.setScale(s.x, s.y);
        } else {
            node.setScale(number(v, where, "scale"));
        }
    });
    with(o, "rotation", [&](const json& v) { node.setRotation(number(v, where, "rotation")); });
    with(o, "visible", [&](const json& v) { node.setVisible(boolean(v, where, "visible")); });
    with(o, "opacity", [&](const json& v) {
        node.setOpacity(static_cast<uint8_t>(integer(v, where, "opacity", 0, 255)));
    });
    with(o, "color", [&](const json& v) { node.setColor(colour(v, where, "color")); });
}

// Called only for nodes that are widgets. On a plain node these keys are ignored without an error.
void Builder::applyWidget(ui::Widget& widget, const json& o, const std::string& where) {
    with(o, "enabled", [&](const json& v) { widget.setEnabled(boolean(v, where, "enabled")); });
    with(o, "bright", [&](const json& v) { widget.setBright(boolean(v, where, "bright")); });
    with(o, "touchable",
         [&](const json& v) { widget.setTouchEnabled(boolean(v, where, "touchable")); });
}

// Creates the node for a type name and applies the keys that only this type knows. A key the type
// does not look for is ignored, so a misspelt one leaves the default in place, while an unknown
// type fails the load.
std::shared_ptr<Node> Builder::makeTyped(const std::string& type, const json& o,
                                         const std::string& where, int depth) {
    const ui::TextureResType source = pictureSource(o, where);
    // These two helpers read an optional key, check its type and pass the value to a setter; the
    // setter is not called when the key is absent.
    auto str = [&](const char* key, auto set) {
        with(o, key, [&](const json& v) { set(text(v, where, key)); });
    };
    auto num = [&](const char* key, auto set) {
        with(o, key, [&](const json& v) { set(number(v, where, key)); });
    };

    if (type == "Node") {
        return Node::create();
    }
    if (type == "Layer") {
        return Layer::create();
    }
    if (type == "Scene") {
        return Scene::create();
    }
    if (type == "Widget") {
        return ui::Widget::create();
    }
    if (type == "Panel") {
        auto panel = ui::Layout::create();
        str("picture", [&](std::string s) { panel->setBackGroundImage(std::move(s), source); });
        with(o, "backgroundColor", [&](const json& v) {
            panel->setBackGroundColor(colour(v, where, "backgroundColor"));
        });
        with(o, "clipping",
             [&](const json& v) { panel->setClippingEnabled(boolean(v, where, "clipping")); });
        return panel;
    }
    if (type == "Button") {
        auto button = ui::Button::create();
        // The names are gathered first because loadTextures takes all states in one call. A state
        // the file leaves out is passed as an empty string.
        std::string normal, pressed, disabled;
        str("normal", [&](std::string s) { normal = std::move(s); });
        str("pressed", [&](std::string s) { pressed = std::move(s); });
        str("disabled", [&](std::string s) { disabled = std::move(s); });
        button->loadTextures(normal, pressed, disabled, source);
        str("title", [&](std::string s) { button->setTitleText(std::move(s)); });
        num("titleFontSize", [&](float f) { button->setTitleFontSize(f); });
        with(o, "titleColor",
             [&](const json& v) { button->setTitleColor(colour(v, where, "titleColor")); });
        return button;
    }
    if (type == "ImageView") {
        auto image = ui::ImageView::create();
        str("picture", [&](const std::string& s) { image->loadTexture(s, source); });
        return image;
    }
    if (type == "Text") {
        auto label = ui::Text::create();
        str("text", [&](std::string s) { label->setString(std::move(s)); });
        str("font", [&](std::string s) { label->setFontName(std::move(s)); });
        num("fontSize", [&](float f) { label->setFontSize(f); });
        return label;
    }
    if (type == "TextField") {
        auto field = ui::TextField::create();
        str("placeholder", [&](std::string s) { field->setPlaceHolder(std::move(s)); });
        str("font", [&](std::string s) { field->setFontName(std::move(s)); });
        num("fontSize", [&](float f) { field->setFontSize(f); });
        with(o, "password",
             [&](const json& v) { field->setPasswordEnabled(boolean(v, where, "password")); });
        with(o, "maxLength", [&](const json& v) {
            // The presence of "maxLength" is what switches the limit on; without the key the field
            // keeps its own default.
            field->setMaxLengthEnabled(true);
            field->setMaxLength(integer(v, where, "maxLength", 1, 100000));
        });
        // Set last, when the password mode and the length limit are already in force for it.
        str("text", [&](const std::string& s) { field->setString(s); });
        return field;
    }
    if (type == "CheckBox") {
        auto box = ui::CheckBox::create();
        std::string background, cross;
        str("background", [&](std::string s) { background = std::move(s); });
        str("cross", [&](std::string s) { cross = std::move(s); });
        box->loadTextures(background, cross, source);
        with(o, "selected",
             [&](const json& v) { box->setSelected(boolean(v, where, "selected")); });
        return box;
    }
    if (type == "Slider") {
        auto slider = ui::Slider::create();
        str("bar", [&](const std::string& s) { slider->loadBarTexture(s, source); });
        str("progressBar",
            [&](const std::string& s) { slider->loadProgressBarTexture(s, source); });
        // A file can name only the first of the three ball pictures.
        str("ball", [&](const std::string& s) { slider->loadSlidBallTextures(s, "", "", source); });
        with(o, "percent",
             [&](const json& v) { slider->setPercent(integer(v, where, "percent", 0, 100)); });
        return slider;
    }
    if (type == "ListView") {
        auto list = ui::ListView::create();
        with(o, "direction", [&](const json& v) {
            const std::string d = text(v, where, "direction");
            if (d == "horizontal") {
                list->setDirection(ui::ListView::Direction::HORIZONTAL);
            } else if (d != "vertical") {
                // "vertical" is accepted but sets nothing, as a new list already runs that way. If
                // that default changed, this branch would have to set it.
                fail(where, "\"direction\" must be \"vertical\" or \"horizontal\"");
            }
        });
        num("itemsMargin", [&](float f) { list->setItemsMargin(f); });
        return list;
    }
    if (type == "PageView") {
        return ui::PageView::create();
    }
    if (type == "ProgressTimer") {
        auto timer = ProgressTimer::create();
        // The picture is passed without its source, so "pictureSource" is checked but has no
        // effect on this type.
        str("picture", [&](std::string s) { timer->setPicture(std::move(s)); });
        with(o, "progressType", [&](const json& v) {
            const std::string t = text(v, where, "progressType");
            if (t == "bar") {
                timer->setType(ProgressTimer::Type::BAR);
            } else if (t != "radial") {
                // As with a list's direction, the default "radial" is accepted without setting
                // anything.
                fail(where, "\"progressType\" must be \"radial\" or \"bar\"");
            }
        });
        // Unlike a Slider's whole percent of 0 to 100, this one may have a fraction and is not
        // limited to that range here.
        num("percent", [&](float f) { timer->setPercentage(f); });
        with(o, "reverse",
             [&](const json& v) { timer->setReverseDirection(boolean(v, where, "reverse")); });
        with(o, "midpoint", [&](const json& v) { timer->setMidpoint(pair(v, where, "midpoint")); });
        with(o, "barChangeRate",
             [&](const json& v) { timer->setBarChangeRate(pair(v, where, "barChangeRate")); });
        return timer;
    }
    if (type == "ClippingNode") {
        auto clip = ClippingNode::create();
        with(o, "stencil",
             [&](const json& v) { clip->setStencil(build(v, where + "/stencil", depth + 1)); });
        with(o, "inverted",
             [&](const json& v) { clip->setInverted(boolean(v, where, "inverted")); });
        return clip;
    }
    if (type == "Sprite") {
        auto sprite = Sprite::create();
        str("picture", [&](const std::string& s) {
            // For a sheet the string is the name of a frame, otherwise it is the path of a picture
            // file.
            if (source == ui::TextureResType::PLIST) {
                sprite->setSpriteFrame(s);
            } else {
                sprite->setTexture(s);
            }
        });
        return sprite;
    }
    if (type == "WebView") {
        auto web = ui::WebView::create();
        str("url", [&](const std::string& s) { web->loadURL(s); });
        with(o, "scalesPageToFit",
             [&](const json& v) { web->setScalesPageToFit(boolean(v, where, "scalesPageToFit")); });
        return web;
    }
    fail(where, "unknown type \"" + type + "\"");
}

// Builds one node and, by calling itself, everything below it. The order is fixed: type keys,
// common keys, widget keys, z order, then children, so a container has its size, direction and
// margins before its first child arrives.
std::shared_ptr<Node> Builder::build(const json& o, const std::string& parentWhere, int depth) {
    if (depth > kMaxDepth) {
        fail(parentWhere, "nodes nested too deep");
    }
    // Counted before the object is looked at; number 100000 still passes and the next one fails.
    if (++nodes > kMaxNodes) {
        fail(parentWhere, "too many nodes");
    }
    if (!o.is_object()) {
        fail(parentWhere, "a node must be an object");
    }
    std::string where = parentWhere;
    // Only a peek, to give messages a full path. A name that is not a string is left for
    // applyCommon to refuse, under the parent's path.
    if (auto it = o.find("name"); it != o.end() && it->is_string()) {
        where = parentWhere.empty() ? it->get<std::string>()
                                    : parentWhere + "/" + it->get<std::string>();
    }
    auto typeIt = o.find("type");
    if (typeIt == o.end()) {
        fail(where, "node without \"type\"");
    }
    const std::string type = text(*typeIt, where, "type");
    std::shared_ptr<Node> node = makeTyped(type, o, where, depth);
    applyCommon(*node, o, where);
    auto* widget = dynamic_cast<ui::Widget*>(node.get());
    if (widget != nullptr) {
        applyWidget(*widget, o, where);
    }

    // Stored on the node itself, because pushBackCustomItem and addPage take no z and the root has
    // no parent here to give it one. Without the key it is 0.
    int z = 0;
    with(o, "zOrder", [&](const json& v) { z = integer(v, where, "zOrder", -100000, 100000); });
    node->setLocalZOrder(z);

    auto childrenIt = o.find("children");
    if (childrenIt != o.end()) {
        if (!childrenIt->is_array()) {
            fail(where, "\"children\" must be an array");
        }
        auto* list = dynamic_cast<ui::ListView*>(node.get());
        auto* pages = dynamic_cast<ui::PageView*>(node.get());
        std::optional<ui::ListView::LayoutHold> hold;
        if (list != nullptr) {
            // Lives to the end of this block and so spans the adding of all items. The static cast
            // is valid because the dynamic cast above found a ListView; other nodes leave the
            // optional empty.
            hold.emplace(std::static_pointer_cast<ui::ListView>(node));
        }
        for (const json& childObject : *childrenIt) {
            std::shared_ptr<Node> child = build(childObject, where, depth + 1);
            auto childWidget = std::dynamic_pointer_cast<ui::Widget>(child);
            // Only widgets can become list items or pages. Any other child of a list or page view
            // is attached as an ordinary child.
            if (list != nullptr && childWidget) {
                list->pushBackCustomItem(childWidget);
            } else if (pages != nullptr && childWidget) {
                pages->addPage(childWidget);
            } else {
                // Reads back the z that the child's own build call stored.
                node->addChild(child, child->getLocalZOrder());
            }
        }
    }
    return node;
}

// ---- timeline -----------------------------------------------------------------------------

TimelineProperty propertyNamed(const std::string& name, const std::string& where) {
    // Built on the first call and only read afterwards, so loads on several threads can share it.
    static const std::map<std::string, TimelineProperty> names = {
        {"visible", TimelineProperty::VISIBLE}, {"position", TimelineProperty::POSITION},
        {"scale", TimelineProperty::SCALE},     {"rotation", TimelineProperty::ROTATION},
        {"opacity", TimelineProperty::OPACITY}, {"picture", TimelineProperty::PICTURE}};
    auto it = names.find(name);
    if (it == names.end()) {
        fail(where, "unknown property \"" + name + "\"");
    }
    return it->second;
}

// The property decides which type the value has: a bool, a Vec2, a float or a string. Each
// property must yield the same type for all its keys.
TimelineValue keyValue(TimelineProperty property, const json& v, const std::string& where) {
    switch (property) {
        case TimelineProperty::VISIBLE:
            return boolean(v, where, "value");
        case TimelineProperty::POSITION:
            return pair(v, where, "value");
        case TimelineProperty::SCALE:
            if (v.is_array()) {
                return pair(v, where, "value");
            } else {
                const float s = number(v, where, "value");
                // A plain 0.5 becomes (0.5, 0.5), so a scale key holds a Vec2 whichever way it was
                // written.
                return Vec2{s, s};
            }
        case TimelineProperty::ROTATION:
            return number(v, where, "value");
        case TimelineProperty::OPACITY:
            // Checked as a whole number of 0 to 255, then stored as a float like a rotation.
            return static_cast<float>(integer(v, where, "value", 0, 255));
        case TimelineProperty::PICTURE:
            return text(v, where, "value");
    }
    // Reached only with a value outside the six properties above.
    fail(where, "bad property");
}

const json& arrayField(const json& o, const char* key, const std::string& where) {
    // Static because the function returns a reference: callers loop over the result, and a missing
    // key must look like an empty array. Otherwise the reference points into the document, which
    // has to outlive it.
    static const json empty = json::array();
    auto it = o.find(key);
    if (it == o.end()) {
        return empty;
    }
    if (!it->is_array()) {
        fail(where, std::string("\"") + key + "\" must be an array");
    }
    return *it;
}

// Checks everything against the finished tree and the duration before creating the timeline. The
// duration must be settled before ranges and events are read, because it is their upper limit.
std::shared_ptr<Timeline> buildTimeline(const json& t, const Node& root) {
    const std::string where = "timeline";
    if (!t.is_object()) {
        fail(where, "must be an object");
    }
    constexpr long kMaxFrame = 1000000;
    float fps = 60;
    with(t, "fps", [&](const json& v) { fps = number(v, where, "fps"); });
    // The general number reader lets zero and negatives through, so they are refused here. A
    // fraction such as 0.5 is fine.
    if (fps <= 0 || fps > 1000) {
        fail(where, "\"fps\" must be above 0 and at most 1000");
    }

    std::vector<TimelineTrack> tracks;
    int lastKey = 0;
    for (const json& tr : arrayField(t, "tracks", where)) {
        if (!tr.is_object()) {
            fail(where, "a track must be an object");
        }
        TimelineTrack track;
        with(tr, "node", [&](const json& v) { track.nodePath = text(v, where, "node"); });
        const std::string trackWhere = where + " track \"" + track.nodePath + "\"";
        // A track for a node that does not exist fails at load time, not later during playback.
        if (!root.findByPath(track.nodePath)) {
            fail(trackWhere, "no such node");
        }
        auto prop = tr.find("property");
        if (prop == tr.end()) {
            fail(trackWhere, "track without \"property\"");
        }
        track.property = propertyNamed(text(*prop, trackWhere, "property"), trackWhere);
        for (const json& k : arrayField(tr, "keys", trackWhere)) {
            // Has to come before k["frame"]: the subscript on a const object requires the key to
            // exist.
            if (!k.is_object() || !k.contains("frame") || !k.contains("value")) {
                fail(trackWhere, "a key needs \"frame\" and \"value\"");
            }
            TimelineKey key;
            key.frame = integer(k["frame"], trackWhere, "frame", 0, kMaxFrame);
            key.value = keyValue(track.property, k["value"], trackWhere);
            // The highest frame, not that of the last key in the file: nothing here sorts the
            // keys, so frames 0, 30, 12 give 30.
            lastKey = std::max(lastKey, key.frame);
            track.keys.push_back(std::move(key));
        }
        tracks.push_back(std::move(track));
    }

    // Without a "duration" the timeline ends at its latest key. A given one replaces this and may
    // be longer or shorter.
    int duration = lastKey;
    with(t, "duration",
         [&](const json& v) { duration = integer(v, where, "duration", 0, kMaxFrame); });

    std::map<std::string, FrameRange> ranges;
    with(t, "ranges", [&](const json& r) {
        if (!r.is_object()) {
            fail(where, "\"ranges\" must be an object");
        }
        for (const auto& [name, span] : r.items()) {
            if (!span.is_array() || span.size() != 2) {
                fail(where, "range \"" + name + "\" must be [start, end]");
            }
            const int start = integer(span[0], where, "range start", 0, duration);
            // The start is the lower limit for the end, so a range never runs backwards. With a
            // duration of 60, [10, 60] and [10, 10] pass, while [20, 10] and [10, 61] fail.
            const int end = integer(span[1], where, "range end", start, duration);
            ranges[name] = {start, end};
        }
    });

    std::vector<TimelineEvent> events;
    for (const json& e : arrayField(t, "events", where)) {
        if (!e.is_object() || !e.contains("frame") || !e.contains("key")) {
            fail(where, "an event needs \"frame\" and \"key\"");
        }
        events.push_back(
            {integer(e["frame"], where, "event frame", 0, duration), text(e["key"], where, "key")});
    }
    return Timeline::create(fps, duration, std::move(ranges), std::move(tracks), std::move(events));
}

// The one place where errors of a bad document are caught. The half-built tree is released as the
// exception leaves the block.
LoadedLayout buildLayout(const json& document, const std::string& name) {
    try {
        if (!document.is_object()) {
            fail("", "the document must be a node object");
        }
        LoadedLayout layout;
        Builder builder;
        layout.root = builder.build(document, "", 0);
        // A bad timeline fails the whole load, although the tree was built without trouble.
        if (auto it = document.find("timeline"); it != document.end()) {
            layout.timeline = buildTimeline(*it, *layout.root);
        }
        return layout;
    } catch (const LayoutError& e) {
        log("Layout: cannot load %s: %s", name.c_str(), e.what());
    } catch (const json::exception& e) {
        log("Layout: cannot load %s: %s", name.c_str(), e.what());
    }
    return {};
}

ParsedLayoutCache::Document parseDocument(const std::string& content, const std::string& name) {
    // With exceptions off, invalid text gives a discarded value instead of a throw, so it must be
    // tested before use.
    auto document = std::make_shared<json>(json::parse(content, nullptr,
                                                       /*allow_exceptions=*/false));
    if (document->is_discarded()) {
        log("Layout: cannot load %s: not valid JSON", name.c_str());
        return nullptr;
    }
    return document;
}

LoadedLayout parseLayout(const std::string& content, const std::string& name) {
    // Text handed over directly passes by both the cache and the file size limit.
    const ParsedLayoutCache::Document document = parseDocument(content, name);
    return document ? buildLayout(*document, name) : LoadedLayout{};
}

// A file's layout, its parsed document kept for the next time the same text is read.
LoadedLayout parseLayoutFile(const std::string& content, const std::string& path) {
    ParsedLayoutCache& cache = ParsedLayoutCache::instance();
    // The content is part of the question, so the path alone does not decide whether a stored
    // document fits.
    ParsedLayoutCache::Document document = cache.find(path, content);
    // Null means there is nothing to reuse. Text that failed to parse therefore gets parsed, and
    // logged, again on its next load.
    if (document == nullptr) {
        document = parseDocument(content, path);
        cache.keep(path, content, document);
    }
    // The document is only read while building, which lets many loads share it.
    return document ? buildLayout(*document, path) : LoadedLayout{};
}

std::mutex& readerMutex() {
    // A local static exists from its first use, so a reader can be set even while other globals
    // are still being initialised.
    static std::mutex m;
    return m;
}

// Touch the slot only with readerMutex held, as both functions below do.
LayoutLoader::FileReader& readerSlot() {
    static LayoutLoader::FileReader reader;
    return reader;
}

}  // namespace

std::optional<std::string> LayoutLoader::readPlainFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content;
    char buffer[64 * 1024];
    // The last read usually comes up short and fails, yet still delivers bytes, hence the gcount
    // test. A file of 100 KiB gives 65536, then 36864, then 0 bytes, which ends the loop. An empty
    // file gives an empty string, not nullopt.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        content.append(buffer, static_cast<size_t>(in.gcount()));
        // Tested after each block, so an oversized file costs at most one block more than the
        // limit.
        if (content.size() > kMaxFileBytes) {
            return std::nullopt;
        }
    }
    return content;
}

void LayoutLoader::setDefaultReader(FileReader reader) {
    std::lock_guard lock(readerMutex());
    readerSlot() = std::move(reader);
}

LayoutLoader::FileReader LayoutLoader::defaultReader() {
    std::lock_guard lock(readerMutex());
    // Returns a copy taken under the lock, so the reader itself runs without it. An empty slot,
    // also one set to an empty function, falls back to plain files.
    if (readerSlot()) {
        return readerSlot();
    }
    return &LayoutLoader::readPlainFile;
}

LoadedLayout LayoutLoader::loadWithTimeline(const std::string& path, const FileReader& reader) {
    std::optional<std::string> content = reader ? reader(path) : readPlainFile(path);
    if (!content) {
        log("Layout: cannot load %s: file not found or unreadable", path.c_str());
        return {};
    }
    // readPlainFile stops at the limit by itself; this holds other readers to the same size.
    if (content->size() > kMaxFileBytes) {
        log("Layout: cannot load %s: file too large", path.c_str());
        return {};
    }
    return parseLayoutFile(*content, path);
}

LoadedLayout LayoutLoader::loadWithTimeline(const std::string& path) {
    // The default reader is fetched anew for each load, so a change takes effect from the next
    // one.
    return loadWithTimeline(path, defaultReader());
}

LoadedLayout LayoutLoader::loadFromString(const std::string& content, const std::string& name) {
    return parseLayout(content, name);
}

std::shared_ptr<Node> LayoutLoader::load(const std::string& path) {
    // The timeline is still built and checked, so a broken one makes this return null too.
    return loadWithTimeline(path).root;
}

std::shared_ptr<Node> LayoutLoader::load(const std::string& path, const FileReader& reader) {
    return loadWithTimeline(path, reader).root;
}

std::shared_ptr<Timeline> LayoutLoader::loadTimeline(const std::string& path) {
    // Builds the whole tree as well, since the tracks are checked against it, and then lets it go.
    // Null can mean a failed load or a layout without a timeline.
    return loadWithTimeline(path).timeline;
}

std::shared_ptr<Timeline> LayoutLoader::loadTimeline(const std::string& path,
                                                     const FileReader& reader) {
    return loadWithTimeline(path, reader).timeline;
}

}  // namespace engine
