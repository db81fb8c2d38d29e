#include "engine/platform/audio.h"

namespace engine {
namespace {

AudioCall callRecord(std::string name, std::string path = {}, unsigned id = 0) {
    AudioCall call;
    call.name = std::move(name);
    call.path = std::move(path);
    call.id = id;
    return call;
}

}  // namespace

Audio& Audio::instance() {
    static Audio audio;
    return audio;
}

void Audio::record(AudioCall call) {
    calls_.push_back(std::move(call));
}

void Audio::preloadEffect(const std::string& path) {
    std::lock_guard lock(mutex_);
    preloaded_.insert(path);
    record(callRecord("preloadEffect", path));
}

void Audio::unloadEffect(const std::string& path) {
    std::lock_guard lock(mutex_);
    preloaded_.erase(path);
    record(callRecord("unloadEffect", path));
}

unsigned Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::lock_guard lock(mutex_);
    const unsigned id = nextId_++;
    effects_[id] = EffectState::Playing;
    AudioCall call = callRecord("playEffect", path, id);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    record(std::move(call));
    return id;
}

void Audio::pauseEffect(unsigned id) {
    std::lock_guard lock(mutex_);
    if (auto it = effects_.find(id); it != effects_.end()) {
        it->second = EffectState::Paused;
    }
    record(callRecord("pauseEffect", {}, id));
}

void Audio::resumeEffect(unsigned id) {
    std::lock_guard lock(mutex_);
    if (auto it = effects_.find(id); it != effects_.end()) {
        it->second = EffectState::Playing;
    }
    record(callRecord("resumeEffect", {}, id));
}

void Audio::stopEffect(unsigned id) {
    std::lock_guard lock(mutex_);
    effects_.erase(id);
    record(callRecord("stopEffect", {}, id));
}

void Audio::stopAllEffects() {
    std::lock_guard lock(mutex_);
    effects_.clear();
    record(callRecord("stopAllEffects"));
}

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
    std::lock_guard lock(mutex_);
    music_ = path;
    musicPlaying_ = true;
    musicPaused_ = false;
    AudioCall call = callRecord("playBackgroundMusic", path);
    call.loop = loop;
    record(std::move(call));
}

void Audio::stopBackgroundMusic() {
    std::lock_guard lock(mutex_);
    musicPlaying_ = false;
    musicPaused_ = false;
    record(callRecord("stopBackgroundMusic", music_));
    music_.clear();
}

void Audio::pauseBackgroundMusic() {
    std::lock_guard lock(mutex_);
    if (musicPlaying_) {
        musicPaused_ = true;
    }
    record(callRecord("pauseBackgroundMusic", music_));
}

void Audio::resumeBackgroundMusic() {
    std::lock_guard lock(mutex_);
    musicPaused_ = false;
    record(callRecord("resumeBackgroundMusic", music_));
}

bool Audio::isBackgroundMusicPlaying() const {
    std::lock_guard lock(mutex_);
    return musicPlaying_ && !musicPaused_;
}

bool Audio::isEffectPlaying(unsigned id) const {
    std::lock_guard lock(mutex_);
    const auto it = effects_.find(id);
    return it != effects_.end() && it->second == EffectState::Playing;
}

bool Audio::isEffectPaused(unsigned id) const {
    std::lock_guard lock(mutex_);
    const auto it = effects_.find(id);
    return it != effects_.end() && it->second == EffectState::Paused;
}

bool Audio::isEffectPreloaded(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return preloaded_.count(path) != 0;
}

std::vector<AudioCall> Audio::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

void Audio::clearForTesting() {
    std::lock_guard lock(mutex_);
    calls_.clear();
    preloaded_.clear();
    effects_.clear();
    nextId_ = 1;
    music_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
}

}  // namespace engine
