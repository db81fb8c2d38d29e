#pragma once
// The audio output of the desktop window: SDL2_mixer on SDL's audio device. Effects are decoded
// once (at preload or first play) and mixed on their own channel each, with the play's pan and
// gain; a pitch other than 1 plays a resampled copy (cached per pitch). Background music streams
// from its file. Paths are resource names, found through FileUtils; a missing or undecodable
// file is logged once and plays nothing.
//
// SDL chooses the device (SDL_AUDIODRIVER picks one: "disk" writes the mixed output to
// SDL_DISKAUDIOFILE, "dummy" discards it, which is how tests run the real mixer without a sound
// card).

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/audio.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class MixerAudioOutput : public AudioOutput {
public:
    struct Options {
        int frequency = 44100;
        // Sample frames per device buffer: the latency floor (512 at 44.1 kHz is 11.6 ms).
        int bufferFrames = 512;
        int channels = 32;  // effects that can sound at once
        // Resource name to a file path ("" when missing); FileUtils by default.
        std::function<std::string(const std::string&)> resolve;
    };

    // Opens the audio device and the mixer; null (logged) when there is no device.
    static std::unique_ptr<MixerAudioOutput> open(Options options);
    static std::unique_ptr<MixerAudioOutput> open() { return open(Options{}); }
    ~MixerAudioOutput() override;
    MixerAudioOutput(const MixerAudioOutput&) = delete;
    MixerAudioOutput& operator=(const MixerAudioOutput&) = delete;

    void preload(const std::string& path) override;
    void unload(const std::string& path) override;
    void play(unsigned id, const std::string& path, const EffectParams& params) override;
    void pause(unsigned id) override;
    void resume(unsigned id) override;
    void stop(unsigned id) override;
    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;

    // Whether the effect still sounds (not finished, stopped or pushed out by a newer one).
    bool isSounding(unsigned id) const;
    // What the device gave: sample rate, frames per buffer, and the time one buffer holds.
    int frequency() const { return frequency_; }
    int bufferFrames() const { return bufferFrames_; }
    double bufferSeconds() const;

private:
    MixerAudioOutput() = default;
    struct ChunkFree {
        void operator()(Mix_Chunk* chunk) const;
    };
    using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkFree>;
    struct MusicFree {
        void operator()(_Mix_Music* music) const;
    };
    // A resampled copy: the chunk points into samples, which it does not own.
    struct Pitched {
        std::vector<unsigned char> samples;
        ChunkPtr chunk;
    };

    Mix_Chunk* chunkFor(const std::string& path);
    Mix_Chunk* pitchedChunkFor(const std::string& path, float pitch);
    int channelOf(unsigned id) const;
    void logOnce(const std::string& path, const char* what);

    int frequency_ = 0;
    int bufferFrames_ = 0;
    int deviceChannels_ = 2;
    std::function<std::string(const std::string&)> resolve_;
    std::map<std::string, ChunkPtr> chunks_;
    std::map<std::pair<std::string, int>, Pitched> pitched_;
    std::vector<unsigned> idOnChannel_;  // per mixer channel: the effect last started there
    std::unique_ptr<_Mix_Music, MusicFree> music_;
    std::set<std::string> reported_;
    bool open_ = false;
};

}  // namespace engine
