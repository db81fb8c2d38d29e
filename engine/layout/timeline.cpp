/*
 * Turns elapsed time into whole frames and writes each frame's track values to the nodes below the
 * target. Starting on a target resolves the track paths to nodes once; step then gathers time,
 * moves current_ through start_ to end_, and passes each new frame to showFrame, which applies the
 * tracks before it reports events. A frame chosen while there is no target is remembered and shown
 * when the timeline starts. User callbacks run in the middle of this work and may change the
 * playback state, so the loop tests that state again after they return.
 */
#include "engine/layout/timeline.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/node.h"
#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/sprite.h"

namespace engine {
namespace {

// Enough for any real catch-up; a stall of minutes must not spin through every frame.
constexpr int kMaxFramesPerStep = 10000;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

bool interpolates(TimelineProperty p) {
    return p == TimelineProperty::POSITION || p == TimelineProperty::SCALE ||
           p == TimelineProperty::ROTATION || p == TimelineProperty::OPACITY;
}

// Keys holding different types, or a type that is neither Vec2 nor float, cannot be mixed, so the
// earlier value is held.
TimelineValue blend(const TimelineValue& a, const TimelineValue& b, float t) {
    if (const auto* va = std::get_if<Vec2>(&a)) {
        if (const auto* vb = std::get_if<Vec2>(&b)) {
            return Vec2{lerp(va->x, vb->x, t), lerp(va->y, vb->y, t)};
        }
    }
    if (const auto* fa = std::get_if<float>(&a)) {
        if (const auto* fb = std::get_if<float>(&b)) {
            return lerp(*fa, *fb, t);
        }
    }
    return a;
}

// The picture is loaded from the same kind of source the node already uses, a sprite frame or a
// texture, because a key carries only a name. Other node types are left as they are.
void applyPicture(Node& node, const std::string& name) {
    if (auto* sprite = dynamic_cast<Sprite*>(&node)) {
        if (sprite->isFromSpriteFrame()) {
            sprite->setSpriteFrame(name);
        } else {
            sprite->setTexture(name);
        }
    } else if (auto* image = dynamic_cast<ui::ImageView*>(&node)) {
        image->loadTexture(name, image->getTextureResType());
    } else if (auto* button = dynamic_cast<ui::Button*>(&node)) {
        button->loadTextureNormal(name, button->getTextureResType());
    }
}

// A value whose type does not fit the property is ignored, so a mistyped key leaves the node
// unchanged.
void applyValue(Node& node, TimelineProperty property, const TimelineValue& value) {
    switch (property) {
        case TimelineProperty::VISIBLE:
            if (const auto* b = std::get_if<bool>(&value)) {
                node.setVisible(*b);
            }
            break;
        case TimelineProperty::POSITION:
            if (const auto* v = std::get_if<Vec2>(&value)) {
                node.setPosition(*v);
            }
            break;
        case TimelineProperty::SCALE:
            if (const auto* v = std::get_if<Vec2>(&value)) {
                node.setScale(v->x, v->y);
            }
            break;
        case TimelineProperty::ROTATION:
            if (const auto* f = std::get_if<float>(&value)) {
                node.setRotation(*f);
            }
            break;
        case TimelineProperty::OPACITY:
            if (const auto* f = std::get_if<float>(&value)) {
                // Clamped before the cast because a float outside the range of uint8_t has no
                // defined conversion. Rounding turns 127.5 into 128, where a plain cast would give
                // 127.
                node.setOpacity(static_cast<uint8_t>(std::lround(std::clamp(*f, 0.0f, 255.0f))));
            }
            break;
        case TimelineProperty::PICTURE:
            if (const auto* s = std::get_if<std::string>(&value)) {
                applyPicture(node, *s);
            }
            break;
    }
}

}  // namespace

// A rate that is not above zero becomes 60, as step divides by it. A negative duration becomes 0,
// which keeps the bounds valid for the clamps in the goto methods.
Timeline::Timeline(float fps, int duration, std::map<std::string, FrameRange> ranges,
                   std::vector<TimelineTrack> tracks, std::vector<TimelineEvent> events)
    : fps_(fps > 0 ? fps : 60.0f),
      duration_(std::max(0, duration)),
      ranges_(std::move(ranges)),
      tracks_(std::move(tracks)),
      events_(std::move(events)) {
    for (auto& track : tracks_) {
        // Insertion sort: stable (a later key at the same frame wins) and files are small.
        auto& keys = track.keys;
        for (size_t i = 1; i < keys.size(); ++i) {
            // The strict comparison never swaps keys of equal frame, which is what keeps their
            // order. applyTrack needs sorted keys for its binary search.
            for (size_t j = i; j > 0 && keys[j].frame < keys[j - 1].frame; --j) {
                std::swap(keys[j], keys[j - 1]);
            }
        }
    }
    // Until a range is played, resuming after gotoFrameAndPause runs on to the end of the whole
    // timeline.
    end_ = duration_;
}

std::shared_ptr<Timeline> Timeline::create(float fps, int duration,
                                           std::map<std::string, FrameRange> ranges,
                                           std::vector<TimelineTrack> tracks,
                                           std::vector<TimelineEvent> events) {
    return std::make_shared<Timeline>(fps, duration, std::move(ranges), std::move(tracks),
                                      std::move(events));
}

// The copy gets the data only: it starts without callbacks, target or playback position.
std::shared_ptr<Action> Timeline::clone() const {
    return create(fps_, duration_, ranges_, tracks_, events_);
}

std::optional<FrameRange> Timeline::getRange(const std::string& name) const {
    auto it = ranges_.find(name);
    if (it == ranges_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void Timeline::setAnimationEndCallback(const std::string& rangeName, std::function<void()> fn) {
    rangeEnd_[rangeName] = std::move(fn);
}

bool Timeline::play(const std::string& rangeName, bool loop) {
    auto it = ranges_.find(rangeName);
    if (it == ranges_.end()) {
        log("Timeline: no range \"%s\"", rangeName.c_str());
        return false;
    }
    gotoFrameAndPlay(it->second.start, it->second.end, loop);
    // Set after gotoFrameAndPlay, which clears the name because frames played by number belong to
    // no named range.
    playingRange_ = rangeName;
    return true;
}

void Timeline::gotoFrameAndPlay(int start, int end, bool loop) {
    start = std::clamp(start, 0, duration_);
    // The lower bound is the clamped start, so a reversed request becomes a one-frame range: with
    // a duration of 20, frames 15 to 5 play as 15 to 15.
    end = std::clamp(end, start, duration_);
    start_ = start;
    end_ = end;
    loop_ = loop;
    current_ = start;
    accumulator_ = 0;
    playing_ = true;
    started_ = true;
    playingRange_.clear();
    showFrame(current_);
}

// The range limits and the loop flag stay as they were, so a later resume continues towards the
// end_ set before.
void Timeline::gotoFrameAndPause(int frame) {
    current_ = std::clamp(frame, 0, duration_);
    playing_ = false;
    started_ = true;
    accumulator_ = 0;
    showFrame(current_);
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    bindTracks();
    // However many frames were asked for before the start, just the latest is shown, together with
    // its events.
    if (pendingShow_) {
        pendingShow_ = false;
        showFrame(current_);
    }
}

void Timeline::stop() {
    bound_.clear();
    playing_ = false;
    Action::stop();
}

// Paths are looked up here and not per frame, so a node added afterwards is not picked up until
// the next start. A missing node costs only its own track.
void Timeline::bindTracks() {
    bound_.clear();
    Node* root = getTarget();
    if (root == nullptr) {
        return;
    }
    for (const auto& track : tracks_) {
        std::shared_ptr<Node> node = root->findByPath(track.nodePath);
        if (!node) {
            log("Timeline: no node \"%s\" for a track", track.nodePath.c_str());
            continue;
        }
        // The track pointer stays valid because tracks_ is not changed after construction. The
        // node is held weakly, so the timeline does not keep a removed node alive.
        bound_.push_back({&track, node});
    }
}

void Timeline::step(float dt) {
    if (!playing_ || getTarget() == nullptr) {
        return;
    }
    accumulator_ += std::max(0.0f, dt);
    const double frameTime = 1.0 / fps_;
    // One call can show several frames: at 30 frames per second a dt of 0.1 shows three. The
    // epsilon lets a frame through when rounding leaves the sum a hair short, and the state is
    // tested each round because a callback may have stopped playback.
    for (int i = 0; i < kMaxFramesPerStep && playing_ && getTarget() != nullptr &&
                    accumulator_ + kTimeEpsilon >= frameTime;
         ++i) {
        // A frame let through by the epsilon would leave a tiny negative remainder, hence the
        // floor at zero.
        accumulator_ = std::max(0.0, accumulator_ - frameTime);
        if (current_ >= end_) {
            if (!loop_) {  // a one-frame range: its end comes one frame later
                playing_ = false;
                reachedEnd();
                break;
            }
            // Going back to the start takes a frame of its own, so the last frame stays visible
            // for a full frame time.
            current_ = start_;
        } else {
            ++current_;
        }
        showFrame(current_);
        // An event callback in showFrame may have paused the timeline; then the end is not
        // reported.
        if (playing_ && current_ >= end_) {
            if (!loop_) {
                // Cleared before the callbacks run, so that a range started by one of them is not
                // switched off again afterwards.
                playing_ = false;
            }
            reachedEnd();
        }
    }
    if (!playing_) {
        accumulator_ = 0;
    }
}

// Callbacks may start another range or stop the timeline; copies keep them alive meanwhile.
void Timeline::reachedEnd() {
    // The name is copied first because the general callback may play another range; the callback
    // looked up below still belongs to the range that ended.
    const std::string range = playingRange_;
    if (lastFrame_) {
        auto callback = lastFrame_;
        callback();
    }
    if (auto it = rangeEnd_.find(range); !range.empty() && it != rangeEnd_.end() && it->second) {
        auto callback = it->second;
        callback();
    }
}

void Timeline::showFrame(int frame) {
    if (getTarget() == nullptr) {
        // Nothing is applied or reported yet; startWithTarget makes up for it.
        pendingShow_ = true;
        return;
    }
    for (const auto& bound : bound_) {
        if (auto node = bound.node.lock()) {
            applyTrack(*bound.track, *node, frame);
        }
    }
    if (frameEvent_) {
        auto callback = frameEvent_;
        for (const auto& event : events_) {
            if (event.frame == frame) {
                callback(event.key);
            }
        }
    }
}

void Timeline::applyTrack(const TimelineTrack& track, Node& node, int frame) const {
    const auto& keys = track.keys;
    if (keys.empty()) {
        return;
    }
    if (frame <= keys.front().frame) {
        applyValue(node, track.property, keys.front().value);
        return;
    }
    if (frame >= keys.back().frame) {
        applyValue(node, track.property, keys.back().value);
        return;
    }
    // Finds the first key after the frame. The two checks above guarantee that it exists and has a
    // key before it. For frame 10 with keys at 5 and 15, next is 15, prev is 5 and t is 0.5.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](int f, const TimelineKey& k) { return f < k.frame; });
    auto prev = next - 1;
    if (!interpolates(track.property) || next->frame == prev->frame) {
        applyValue(node, track.property, prev->value);
        return;
    }
    const float t =
        static_cast<float>(frame - prev->frame) / static_cast<float>(next->frame - prev->frame);
    applyValue(node, track.property, blend(prev->value, next->value, t));
}

}  // namespace engine
