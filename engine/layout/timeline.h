#pragma once
// A layout's timeline: key frames per node and property at a number of frames per second,
// named ranges of frames, and event keys at frames. It is an action: run it on the layout's
// root (root->runAction(timeline)) and it steps one frame each 1/fps seconds of frame time.
//
// play(range, loop) starts at the range's first frame and shows every frame up to its last
// one inclusive; on the last frame the end-of-range callbacks run, then it stops there (once)
// or goes on from the first frame (loop). Each frame shown applies the tracks' values and
// reports the event keys at that frame. Between key frames, position, scale, rotation and
// opacity are interpolated linearly; visible and picture hold the earlier key's value.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/geometry.h"

namespace engine {

class Node;

enum class TimelineProperty { VISIBLE, POSITION, SCALE, ROTATION, OPACITY, PICTURE };

using TimelineValue = std::variant<bool, Vec2, float, std::string>;

struct TimelineKey {
    int frame = 0;
    TimelineValue value;
};

struct TimelineTrack {
    std::string nodePath;  // below the root; "" is the root itself
    TimelineProperty property = TimelineProperty::VISIBLE;
    std::vector<TimelineKey> keys;  // sorted by frame
};

struct TimelineEvent {
    int frame = 0;
    std::string key;
};

struct FrameRange {
    int start = 0;
    int end = 0;
};

class Timeline : public Action {
public:
    Timeline(float fps, int duration, std::map<std::string, FrameRange> ranges,
             std::vector<TimelineTrack> tracks, std::vector<TimelineEvent> events);
    static std::shared_ptr<Timeline> create(float fps, int duration,
                                            std::map<std::string, FrameRange> ranges,
                                            std::vector<TimelineTrack> tracks,
                                            std::vector<TimelineEvent> events);
    std::shared_ptr<Action> clone() const override;

    // Plays a named range; false (and a log line) when there is no such range.
    bool play(const std::string& rangeName, bool loop);
    // Plays frames start..end (inclusive).
    void gotoFrameAndPlay(int start, int end, bool loop);
    void gotoFrameAndPlay(int start, bool loop) { gotoFrameAndPlay(start, duration_, loop); }
    // Shows one frame and stops there.
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume() { playing_ = started_; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    int getCurrentFrame() const { return current_; }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    int getDuration() const { return duration_; }
    float getFps() const { return fps_; }
    bool hasRange(const std::string& name) const { return ranges_.count(name) != 0; }
    std::optional<FrameRange> getRange(const std::string& name) const;
    const std::map<std::string, FrameRange>& ranges() const { return ranges_; }
    const std::vector<TimelineTrack>& tracks() const { return tracks_; }

    // Runs at the last frame of every range played (each round when looping).
    void setLastFrameCallback(std::function<void()> fn) { lastFrame_ = std::move(fn); }
    // Runs at the last frame of one named range (after the general callback).
    void setAnimationEndCallback(const std::string& rangeName, std::function<void()> fn);
    void clearAnimationEndCallbacks() { rangeEnd_.clear(); }
    // Receives the event keys of each frame shown.
    void setFrameEventCallback(std::function<void(const std::string& key)> fn) {
        frameEvent_ = std::move(fn);
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    bool isIdle() const override { return !playing_; }

private:
    struct BoundTrack {
        const TimelineTrack* track;
        std::weak_ptr<Node> node;
    };
    void bindTracks();
    void showFrame(int frame);
    void applyTrack(const TimelineTrack& track, Node& node, int frame) const;
    void reachedEnd();

    float fps_;
    int duration_;
    std::map<std::string, FrameRange> ranges_;
    std::vector<TimelineTrack> tracks_;
    std::vector<TimelineEvent> events_;
    std::vector<BoundTrack> bound_;

    std::function<void()> lastFrame_;
    std::map<std::string, std::function<void()>> rangeEnd_;
    std::function<void(const std::string&)> frameEvent_;

    std::string playingRange_;
    int start_ = 0;
    int end_ = 0;
    int current_ = 0;
    double accumulator_ = 0;
    bool playing_ = false;
    bool loop_ = false;
    bool started_ = false;
    bool pendingShow_ = false;
};

}  // namespace engine
