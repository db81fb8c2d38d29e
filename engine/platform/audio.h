#pragma once
// The audio engine. It keeps what the client sees of its sounds (effect ids, which effects play
// or are paused, whether background music runs, the player's music, sound and voice switches)
// and tells an output what to sound. With no output (headless runs, tests) nothing is heard;
// the window attaches the mixer (MixerAudioOutput). Either way the recent calls stay in a
// bounded record (calls()) so tests can check what the client asked to hear.

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct AudioCall {
    std::string name;  // "preloadEffect", "playEffect", "pauseEffect", ...
    std::string path;
    unsigned id = 0;
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    // A play the switches kept silent (sound effects or voices off).
    bool muted = false;

    bool operator==(const AudioCall&) const = default;
};

struct EffectParams {
    bool loop = false;
    float pitch = 1.0f;  // 2 plays an octave higher and twice as fast
    float pan = 0.0f;    // -1 left only, 0 centre, 1 right only
    float gain = 1.0f;   // 0 silent, 1 as recorded
};

// Where the sound goes. Every call comes from the audio engine under its lock, in the order the
// client made them; ids are the engine's.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void preload(const std::string& path) = 0;
    virtual void unload(const std::string& path) = 0;
    virtual void play(unsigned id, const std::string& path, const EffectParams& params) = 0;
    virtual void pause(unsigned id) = 0;
    virtual void resume(unsigned id) = 0;
    virtual void stop(unsigned id) = 0;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
};

class Audio {
public:
    static Audio& instance();

    // The calls kept by calls(): enough for a test to read a whole launch's preloads and a
    // table's round; older ones are dropped so a long session does not grow.
    static constexpr size_t kRecentCalls = 512;
    // Effects whose state is tracked; past this the oldest one-shot effects are forgotten (a
    // one-shot effect has long finished by then).
    static constexpr size_t kTrackedEffects = 256;

    // Attaches (or, with null, detaches and closes) the output. A new output first gets the
    // effects preloaded so far, and the background music if it should be playing.
    void setOutput(std::unique_ptr<AudioOutput> output);
    bool hasOutput() const;

    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    // Returns the effect's id; ids start at 1 and are never reused within a run. A muted play
    // (see the switches) still gets its id.
    unsigned playEffect(const std::string& path, bool loop = false, float pitch = 1.0f,
                        float pan = 0.0f, float gain = 1.0f);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void stopAllEffects();

    void playBackgroundMusic(const std::string& path, bool loop = true);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Asked for, not paused or stopped, and the music switch on.
    bool isBackgroundMusicPlaying() const;

    // The player's switches, applied at once. Music off silences the music now and keeps what
    // was asked for, so switching it on again starts that music again. Sound off stops the
    // effects that are not voices and mutes later ones; voices off does the same for the
    // spoken voices.
    void setMusicEnabled(bool on);
    void setEffectsEnabled(bool on);
    void setVoicesEnabled(bool on);
    bool isMusicEnabled() const;
    bool isEffectsEnabled() const;
    bool isVoicesEnabled() const;
    // The effect paths that are spoken voices (the voice switch governs them; the sound switch
    // the rest).
    void setVoiceEffects(const std::vector<std::string>& paths);

    bool isEffectPlaying(unsigned id) const;  // started, not paused, stopped or muted
    bool isEffectPaused(unsigned id) const;
    bool isEffectPreloaded(const std::string& path) const;
    // The most recent calls (at most kRecentCalls), oldest first.
    std::vector<AudioCall> calls() const;
    // Empties the record and all state, switches on, no output; ids start at 1 again.
    void clearForTesting();

private:
    Audio() = default;
    enum class EffectState { Playing, Paused };
    struct Effect {
        std::string path;
        EffectState state = EffectState::Playing;
        bool loop = false;
    };

    void record(AudioCall call);
    void track(unsigned id, Effect effect);
    bool isVoice(const std::string& path) const;
    bool isAudible(const std::string& path) const;
    // Stops every tracked effect that the switches now silence.
    void stopSilenced();
    // Brings the output's music to what the client asked for and the switch allows.
    void syncMusic();

    mutable std::mutex mutex_;
    std::deque<AudioCall> calls_;
    std::set<std::string> preloaded_;
    std::map<unsigned, Effect> effects_;
    std::set<std::string> voices_;
    unsigned nextId_ = 1;
    std::string music_;
    bool musicLoop_ = true;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    bool musicOn_ = true;
    bool effectsOn_ = true;
    bool voicesOn_ = true;
    std::unique_ptr<AudioOutput> output_;
    enum class OutputMusic { Off, Playing, Paused };
    OutputMusic outputMusic_ = OutputMusic::Off;
    std::string outputMusicPath_;
};

}  // namespace engine
