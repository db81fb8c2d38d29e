#pragma once
// The audio engine. This build has one backend, the headless one: it keeps every call in a
// log (calls()) so tests can check what the client asked to hear, and tracks which effects
// play or are paused and whether background music runs.

#include <map>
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

    bool operator==(const AudioCall&) const = default;
};

class Audio {
public:
    static Audio& instance();

    void preloadEffect(const std::string& path);
    void unloadEffect(const std::string& path);
    // Returns the effect's id; ids start at 1 and are never reused within a run.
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
    bool isBackgroundMusicPlaying() const;

    // State of the headless backend.
    bool isEffectPlaying(unsigned id) const;  // started, not paused or stopped
    bool isEffectPaused(unsigned id) const;
    bool isEffectPreloaded(const std::string& path) const;
    std::vector<AudioCall> calls() const;
    // Empties the log and all state; ids start at 1 again.
    void clearForTesting();

private:
    Audio() = default;
    void record(AudioCall call);

    enum class EffectState { Playing, Paused };
    mutable std::mutex mutex_;
    std::vector<AudioCall> calls_;
    std::set<std::string> preloaded_;
    std::map<unsigned, EffectState> effects_;
    unsigned nextId_ = 1;
    std::string music_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
};

}  // namespace engine
