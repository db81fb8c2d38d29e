/*
 * Holds the wanted state of music and effects apart from the device that plays them, so every call
 * works with or without an output. Public methods take mutex_, record the call, update the state
 * and then pass it on to output_ if there is one. The private helpers do not lock and rely on the
 * caller holding the mutex. Effects are passed on one by one by id, while music goes through
 * syncMusic, which compares what is wanted with what the output was last told.
 */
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

// The history is bounded: once kRecentCalls are held, the oldest gives way to the new one.
void Audio::record(AudioCall call) {
    if (calls_.size() >= kRecentCalls) {
        calls_.pop_front();
    }
    calls_.push_back(std::move(call));
}

// Limits how many effects are remembered. An entry dropped here is only forgotten, not stopped:
// its id then counts as neither playing nor paused, and later calls with it are merely recorded.
void Audio::track(unsigned id, Effect effect) {
    effects_[id] = std::move(effect);
    if (effects_.size() <= kTrackedEffects) {
        return;
    }
    // Ids grow with time, so the first one-shot in id order is the oldest.
    for (auto it = effects_.begin(); it != effects_.end(); ++it) {
        // Loops are passed over because they go on until stopped and their ids are still needed
        // for that.
        if (!it->second.loop) {
            effects_.erase(it);
            return;
        }
    }
    // Reached only when every tracked effect loops; then the oldest loop is dropped.
    effects_.erase(effects_.begin());
}

bool Audio::isVoice(const std::string& path) const {
    return voices_.count(path) != 0;
}

// A path listed as a voice obeys the voice switch alone, and any other path the effects switch
// alone.
bool Audio::isAudible(const std::string& path) const {
    return isVoice(path) ? voicesOn_ : effectsOn_;
}

void Audio::setOutput(std::unique_ptr<AudioOutput> output) {
    std::lock_guard lock(mutex_);
    output_ = std::move(output);
    // A new output has been told nothing yet. Without this reset syncMusic could take the music
    // for already playing and never start it.
    outputMusic_ = OutputMusic::Off;
    outputMusicPath_.clear();
    if (!output_) {
        return;
    }
    // Brings the new output up to date with the preloads asked for earlier. Effects already under
    // way are not replayed; music is handled by syncMusic.
    for (const std::string& path : preloaded_) {
        output_->preload(path);
    }
    syncMusic();
}

bool Audio::hasOutput() const {
    std::lock_guard lock(mutex_);
    return output_ != nullptr;
}

void Audio::preloadEffect(const std::string& path) {
    std::lock_guard lock(mutex_);
    preloaded_.insert(path);
    record(callRecord("preloadEffect", path));
    if (output_) {
        output_->preload(path);
    }
}

void Audio::unloadEffect(const std::string& path) {
    std::lock_guard lock(mutex_);
    preloaded_.erase(path);
    record(callRecord("unloadEffect", path));
    if (output_) {
        output_->unload(path);
    }
}

// Returns a fresh id even when the sound is muted, so callers need no special case. A muted effect
// is not tracked and does not start later when its switch is turned on.
unsigned Audio::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    std::lock_guard lock(mutex_);
    const unsigned id = nextId_++;
    AudioCall call = callRecord("playEffect", path, id);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.muted = !isAudible(path);
    // Passed as a copy because call.muted is read again below.
    record(call);
    if (call.muted) {
        return id;
    }
    track(id, Effect{path, EffectState::Playing, loop});
    if (output_) {
        output_->play(id, path, EffectParams{loop, pitch, pan, gain});
    }
    return id;
}

// The call is recorded for any id, but state and output change only for a tracked one.
void Audio::pauseEffect(unsigned id) {
    std::lock_guard lock(mutex_);
    record(callRecord("pauseEffect", {}, id));
    if (auto it = effects_.find(id); it != effects_.end()) {
        it->second.state = EffectState::Paused;
        if (output_) {
            output_->pause(id);
        }
    }
}

void Audio::resumeEffect(unsigned id) {
    std::lock_guard lock(mutex_);
    record(callRecord("resumeEffect", {}, id));
    if (auto it = effects_.find(id); it != effects_.end()) {
        it->second.state = EffectState::Playing;
        if (output_) {
            output_->resume(id);
        }
    }
}

void Audio::stopEffect(unsigned id) {
    std::lock_guard lock(mutex_);
    record(callRecord("stopEffect", {}, id));
    // The erase count tells whether the id was tracked; an unknown or already stopped id does not
    // reach the output.
    if (effects_.erase(id) != 0 && output_) {
        output_->stop(id);
    }
}

void Audio::stopAllEffects() {
    std::lock_guard lock(mutex_);
    record(callRecord("stopAllEffects"));
    if (output_) {
        for (const auto& [id, effect] : effects_) {
            output_->stop(id);
        }
    }
    effects_.clear();
}

// Brings the output in line with the wanted music and does nothing when they already agree, so it
// can follow any change of state. Switching music off stops it in the output, so switching it on
// again goes through playMusic, not resumeMusic.
void Audio::syncMusic() {
    const bool wanted = musicPlaying_ && musicOn_;
    if (!wanted) {
        if (output_ && outputMusic_ != OutputMusic::Off) {
            output_->stopMusic();
        }
        // Also set without an output, so that the record of what it plays stays correct.
        outputMusic_ = OutputMusic::Off;
        return;
    }
    if (!output_) {
        return;
    }
    if (outputMusic_ == OutputMusic::Off || outputMusicPath_ != music_) {
        // Music that is paused before the output has started it is held back. For example, after
        // switching music off, pausing and switching it on, nothing sounds until
        // resumeBackgroundMusic.
        if (musicPaused_) {
            return;  // started when resumed
        }
        output_->playMusic(music_, musicLoop_);
        outputMusic_ = OutputMusic::Playing;
        outputMusicPath_ = music_;
    } else if (musicPaused_ && outputMusic_ == OutputMusic::Playing) {
        output_->pauseMusic();
        outputMusic_ = OutputMusic::Paused;
    } else if (!musicPaused_ && outputMusic_ == OutputMusic::Paused) {
        output_->resumeMusic();
        outputMusic_ = OutputMusic::Playing;
    }
}

void Audio::playBackgroundMusic(const std::string& path, bool loop) {
    std::lock_guard lock(mutex_);
    AudioCall call = callRecord("playBackgroundMusic", path);
    call.loop = loop;
    call.muted = !musicOn_;
    record(std::move(call));
    music_ = path;
    musicLoop_ = loop;
    musicPlaying_ = true;
    // A new play cancels an earlier pause; otherwise syncMusic would hold the music back.
    musicPaused_ = false;
    // The same path again starts it from the top, as a fresh play does.
    if (output_ && outputMusic_ != OutputMusic::Off) {
        output_->stopMusic();
        // With Off, syncMusic takes its start branch; left at Playing with an unchanged path, it
        // would see nothing to do.
        outputMusic_ = OutputMusic::Off;
    }
    syncMusic();
}

void Audio::stopBackgroundMusic() {
    std::lock_guard lock(mutex_);
    record(callRecord("stopBackgroundMusic", music_));
    musicPlaying_ = false;
    musicPaused_ = false;
    syncMusic();
    // Cleared last, since the record above still names the music that was stopped.
    music_.clear();
}

void Audio::pauseBackgroundMusic() {
    std::lock_guard lock(mutex_);
    record(callRecord("pauseBackgroundMusic", music_));
    // Without music the pause is only recorded. With music switched off it is still remembered for
    // when the switch is turned on.
    if (musicPlaying_) {
        musicPaused_ = true;
    }
    syncMusic();
}

void Audio::resumeBackgroundMusic() {
    std::lock_guard lock(mutex_);
    record(callRecord("resumeBackgroundMusic", music_));
    musicPaused_ = false;
    syncMusic();
}

// Answers from the wanted state, so it can be true with no output attached.
bool Audio::isBackgroundMusicPlaying() const {
    std::lock_guard lock(mutex_);
    return musicPlaying_ && !musicPaused_ && musicOn_;
}

// Run after a switch or the voice list changes: stops and forgets each effect that is no longer
// audible, loops included. Turning the switch on again does not bring them back.
void Audio::stopSilenced() {
    for (auto it = effects_.begin(); it != effects_.end();) {
        if (isAudible(it->second.path)) {
            ++it;
            continue;
        }
        if (output_) {
            output_->stop(it->first);
        }
        // Erasing yields the next entry, so the loop advances here or above, never both.
        it = effects_.erase(it);
    }
}

void Audio::setMusicEnabled(bool on) {
    std::lock_guard lock(mutex_);
    AudioCall call = callRecord("setMusicEnabled", music_);
    call.muted = !on;
    record(std::move(call));
    musicOn_ = on;
    syncMusic();
}

void Audio::setEffectsEnabled(bool on) {
    std::lock_guard lock(mutex_);
    AudioCall call = callRecord("setEffectsEnabled");
    call.muted = !on;
    record(std::move(call));
    effectsOn_ = on;
    stopSilenced();
}

void Audio::setVoicesEnabled(bool on) {
    std::lock_guard lock(mutex_);
    AudioCall call = callRecord("setVoicesEnabled");
    call.muted = !on;
    record(std::move(call));
    voicesOn_ = on;
    stopSilenced();
}

bool Audio::isMusicEnabled() const {
    std::lock_guard lock(mutex_);
    return musicOn_;
}

bool Audio::isEffectsEnabled() const {
    std::lock_guard lock(mutex_);
    return effectsOn_;
}

bool Audio::isVoicesEnabled() const {
    std::lock_guard lock(mutex_);
    return voicesOn_;
}

void Audio::setVoiceEffects(const std::vector<std::string>& paths) {
    std::lock_guard lock(mutex_);
    // Moving a path between the groups changes the switch it obeys. With effects on and voices
    // off, a playing effect that is now listed as a voice is stopped at once.
    voices_ = std::set<std::string>(paths.begin(), paths.end());
    stopSilenced();
}

// Reports the tracked state; the output is not asked whether the sound has already run out.
bool Audio::isEffectPlaying(unsigned id) const {
    std::lock_guard lock(mutex_);
    const auto it = effects_.find(id);
    return it != effects_.end() && it->second.state == EffectState::Playing;
}

bool Audio::isEffectPaused(unsigned id) const {
    std::lock_guard lock(mutex_);
    const auto it = effects_.find(id);
    return it != effects_.end() && it->second.state == EffectState::Paused;
}

bool Audio::isEffectPreloaded(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return preloaded_.count(path) != 0;
}

// Returns a copy, oldest call first, which the caller can read without the lock.
std::vector<AudioCall> Audio::calls() const {
    std::lock_guard lock(mutex_);
    return {calls_.begin(), calls_.end()};
}

void Audio::clearForTesting() {
    // Declared outside the block so that the old output is destroyed after the mutex is released.
    std::unique_ptr<AudioOutput> closing;
    {
        std::lock_guard lock(mutex_);
        closing = std::move(output_);
        calls_.clear();
        preloaded_.clear();
        effects_.clear();
        voices_.clear();
        nextId_ = 1;
        music_.clear();
        musicLoop_ = true;
        musicPlaying_ = false;
        musicPaused_ = false;
        musicOn_ = effectsOn_ = voicesOn_ = true;
        outputMusic_ = OutputMusic::Off;
        outputMusicPath_.clear();
    }
}

}  // namespace engine
