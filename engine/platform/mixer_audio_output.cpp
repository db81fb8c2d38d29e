/*
 * Plays sound effects and background music through SDL_mixer. A play turns its resource name into
 * a decoded chunk, cached by name, or into a resampled copy cached by name and pitch, and starts
 * it on a mixer channel. The effect's id is noted per channel in idOnChannel_, which pause,
 * resume, stop and isSounding search to find the channel again. The mixer holds bare pointers to
 * chunks and music, so the code halts playback before it frees them, and frees them before the
 * mixer closes.
 */
#include "engine/platform/mixer_audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {
namespace {

// The device format the mixer is opened with (SDL converts for the hardware): 16-bit stereo,
// so a resampled copy knows its frame layout.
constexpr Uint16 kFormat = AUDIO_S16SYS;
constexpr int kDeviceChannels = 2;
constexpr int kBytesPerSample = 2;

// Pitches are cached in hundredths; beyond these a play sounds like noise or nothing.
constexpr float kLowestPitch = 0.25f;
constexpr float kHighestPitch = 4.0f;

// std::clamp passes NaN through, and rounding it later has no defined result, so anything not
// finite plays at normal pitch. That includes infinity, which gives 1 and not the highest pitch.
float clampedPitch(float pitch) {
    if (!std::isfinite(pitch)) {
        return 1.0f;
    }
    return std::clamp(pitch, kLowestPitch, kHighestPitch);
}

// For pan 0.5 the left side gets 1 - 0.5 = 0.5, which rounds to 128, and the right side gets 1.5,
// clamped to 1, which is 255.
Uint8 panVolume(float side) {
    // side is 1 - pan (left) or 1 + pan (right): full volume at the centre and on its own side.
    return static_cast<Uint8>(std::lround(255.0f * std::clamp(side, 0.0f, 1.0f)));
}

int mixerVolume(float gain) {
    if (!std::isfinite(gain)) {
        return MIX_MAX_VOLUME;
    }
    return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Linear resampling of interleaved 16-bit frames: pitch 2 keeps every second frame's worth.
std::vector<unsigned char> resample(const Mix_Chunk& chunk, float pitch, int channels) {
    const size_t frameBytes = static_cast<size_t>(channels) * kBytesPerSample;
    const size_t frames = chunk.alen / frameBytes;
    // The pitch must be above zero, which the clamp in play() ensures. 1000 frames give 500 at
    // pitch 2 and 2000 at pitch 0.5.
    const size_t outFrames = static_cast<size_t>(static_cast<double>(frames) / pitch);
    std::vector<int16_t> in(frames * channels);
    std::memcpy(in.data(), chunk.abuf, in.size() * sizeof(int16_t));
    std::vector<int16_t> out(outFrames * channels);
    for (size_t f = 0; f < outFrames; ++f) {
        const double at = static_cast<double>(f) * pitch;
        const size_t i = static_cast<size_t>(at);
        const double frac = at - static_cast<double>(i);
        // The last frame has no successor and is blended with itself: with 1000 frames at pitch
        // 0.5, output frame 1999 falls at 999.5 and reads frame 999 twice. With no frames at all,
        // frames - 1 would wrap, but then outFrames is 0 and the loop body does not run.
        const size_t next = std::min(i + 1, frames - 1);
        for (int c = 0; c < channels; ++c) {
            const double a = in[i * channels + c];
            const double b = in[next * channels + c];
            out[f * channels + c] = static_cast<int16_t>(std::lround(a + (b - a) * frac));
        }
    }
    std::vector<unsigned char> bytes(out.size() * sizeof(int16_t));
    std::memcpy(bytes.data(), out.data(), bytes.size());
    return bytes;
}

}  // namespace

void MixerAudioOutput::ChunkFree::operator()(Mix_Chunk* chunk) const {
    Mix_FreeChunk(chunk);
}

void MixerAudioOutput::MusicFree::operator()(_Mix_Music* music) const {
    Mix_FreeMusic(music);
}

std::unique_ptr<MixerAudioOutput> MixerAudioOutput::open(Options options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log("Audio: no sound device: %s", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudioDevice(options.frequency, kFormat, kDeviceChannels, options.bufferFrames,
                            nullptr, 0) != 0) {
        log("Audio: cannot open the mixer: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot reach it. From here on the destructor
    // closes the device, which is why the failures above clean up by themselves.
    std::unique_ptr<MixerAudioOutput> self(new MixerAudioOutput());
    self->open_ = true;
    self->bufferFrames_ = options.bufferFrames;
    Uint16 format = 0;
    Mix_QuerySpec(&self->frequency_, &format, &self->deviceChannels_);
    const int channels = std::max(1, options.channels);
    Mix_AllocateChannels(channels);
    // Sized like the mixer's channels, so a channel number is a valid index. 0 marks a channel
    // without an effect, so effect ids need to be nonzero for channelOf() to tell them apart.
    self->idOnChannel_.assign(static_cast<size_t>(channels), 0);
    self->resolve_ = options.resolve ? std::move(options.resolve) : [](const std::string& name) {
        return FileUtils::instance().fullPathForFilename(name);
    };
    log("Audio: mixer on \"%s\", %d Hz, %d frames a buffer (%.1f ms), %d channels",
        SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?", self->frequency_,
        self->bufferFrames_, self->bufferSeconds() * 1000.0, channels);
    return self;
}

MixerAudioOutput::~MixerAudioOutput() {
    if (!open_) {
        return;
    }
    // Nothing may play a chunk once it is freed.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Released by hand because members are destroyed after this body, when the mixer is already
    // closed.
    music_.reset();
    pitched_.clear();
    chunks_.clear();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    // The last SDL user out releases SDL's own state too (its D-Bus connection, which the audio
    // thread's priority request opened).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

double MixerAudioOutput::bufferSeconds() const {
    return frequency_ > 0 ? static_cast<double>(bufferFrames_) / frequency_ : 0.0;
}

// A path is reported once whatever the reason, for effects and music together. When the set holds
// 256 paths, new ones are no longer logged.
void MixerAudioOutput::logOnce(const std::string& path, const char* what) {
    // Bounded: a server naming endless missing sounds cannot grow the set or flood the log.
    if (reported_.size() < 256 && reported_.insert(path).second) {
        const char* detail = Mix_GetError();
        log("Audio: %s %s%s%s", what, path.c_str(), *detail ? ": " : "", detail);
    }
}

// Failures are not cached, so a missing file is looked up again at the next play. The returned
// pointer stays valid until unload() or the destructor drops the entry.
Mix_Chunk* MixerAudioOutput::chunkFor(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) {
        return it->second.get();
    }
    const std::string file = resolve_(path);
    if (file.empty()) {
        // No SDL call failed here, so an old error text is cleared before logOnce() would append
        // it.
        SDL_ClearError();
        logOnce(path, "no file for");
        return nullptr;
    }
    ChunkPtr chunk(Mix_LoadWAV(file.c_str()));
    if (!chunk) {
        logOnce(path, "cannot decode");
        return nullptr;
    }
    return chunks_.emplace(path, std::move(chunk)).first->second.get();
}

Mix_Chunk* MixerAudioOutput::pitchedChunkFor(const std::string& path, float pitch) {
    // Pitches that round to the same hundredth share one copy: 1.049 and 1.051 both become 105.
    // The copy is made from the rounded value, so it does not depend on which of them came first.
    const int hundredths = static_cast<int>(std::lround(pitch * 100.0f));
    if (hundredths == 100) {
        return chunkFor(path);
    }
    const auto key = std::make_pair(path, hundredths);
    if (auto it = pitched_.find(key); it != pitched_.end()) {
        return it->second.chunk.get();
    }
    Mix_Chunk* original = chunkFor(path);
    if (!original || original->alen == 0) {
        return original;
    }
    Pitched copy;
    copy.samples = resample(*original, static_cast<float>(hundredths) / 100.0f, deviceChannels_);
    // Mix_QuickLoad_RAW keeps a pointer to the samples and does not copy them. Moving the vector
    // into the map below keeps its buffer, so that pointer stays good.
    copy.chunk.reset(
        Mix_QuickLoad_RAW(copy.samples.data(), static_cast<Uint32>(copy.samples.size())));
    if (!copy.chunk) {
        return original;
    }
    return pitched_.emplace(key, std::move(copy)).first->second.chunk.get();
}

int MixerAudioOutput::channelOf(unsigned id) const {
    for (size_t ch = 0; ch < idOnChannel_.size(); ++ch) {
        if (idOnChannel_[ch] == id) {
            return static_cast<int>(ch);
        }
    }
    return -1;
}

void MixerAudioOutput::preload(const std::string& path) {
    chunkFor(path);
}

void MixerAudioOutput::unload(const std::string& path) {
    const auto it = chunks_.find(path);
    // Pitched copies are made from a loaded original and erased along with it, so without an entry
    // here there are none to remove.
    if (it == chunks_.end()) {
        return;
    }
    // A channel still playing the chunk (or a pitched copy of it) would read freed memory.
    for (size_t ch = 0; ch < idOnChannel_.size(); ++ch) {
        // Mix_GetChunk may return the chunk of an effect that has finished, so the pointer is
        // compared and not followed.
        Mix_Chunk* playing = Mix_GetChunk(static_cast<int>(ch));
        bool fromPath = playing == it->second.get();
        for (const auto& [key, copy] : pitched_) {
            fromPath = fromPath || (key.first == path && playing == copy.chunk.get());
        }
        if (fromPath) {
            Mix_HaltChannel(static_cast<int>(ch));
        }
    }
    std::erase_if(pitched_, [&](const auto& entry) { return entry.first.first == path; });
    chunks_.erase(it);
}

void MixerAudioOutput::play(unsigned id, const std::string& path, const EffectParams& params) {
    Mix_Chunk* chunk = pitchedChunkFor(path, clampedPitch(params.pitch));
    if (!chunk) {
        return;
    }
    const int loops = params.loop ? -1 : 0;
    int channel = Mix_PlayChannel(-1, chunk, loops);
    if (channel < 0) {
        // Every channel busy: the oldest effect gives way to the new one.
        const int oldest = Mix_GroupOldest(-1);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            channel = Mix_PlayChannel(oldest, chunk, loops);
        }
    }
    if (channel < 0 || static_cast<size_t>(channel) >= idOnChannel_.size()) {
        return;
    }
    // Volume and panning apply from the next mixed buffer, before this chunk is heard.
    Mix_Volume(channel, mixerVolume(params.gain));
    const float pan = std::isfinite(params.pan) ? std::clamp(params.pan, -1.0f, 1.0f) : 0.0f;
    Mix_SetPanning(channel, panVolume(1.0f - pan), panVolume(1.0f + pan));
    // Overwrites the id of an effect that was pushed out, so channelOf() no longer finds it.
    idOnChannel_[static_cast<size_t>(channel)] = id;
}

void MixerAudioOutput::pause(unsigned id) {
    if (const int ch = channelOf(id); ch >= 0) {
        Mix_Pause(ch);
    }
}

void MixerAudioOutput::resume(unsigned id) {
    if (const int ch = channelOf(id); ch >= 0) {
        Mix_Resume(ch);
    }
}

void MixerAudioOutput::stop(unsigned id) {
    if (const int ch = channelOf(id); ch >= 0) {
        Mix_HaltChannel(ch);
        idOnChannel_[static_cast<size_t>(ch)] = 0;
    }
}

bool MixerAudioOutput::isSounding(unsigned id) const {
    const int ch = channelOf(id);
    // Mix_Playing also counts a paused channel. The id stays on a channel after its effect ends,
    // so finding it is not proof of sound.
    return ch >= 0 && Mix_Playing(ch) != 0 && Mix_Paused(ch) == 0;
}

void MixerAudioOutput::playMusic(const std::string& path, bool loop) {
    // The old music ends before the new file is looked up, so a missing file leaves silence.
    Mix_HaltMusic();
    music_.reset();
    const std::string file = resolve_(path);
    if (file.empty()) {
        SDL_ClearError();
        logOnce(path, "no file for");
        return;
    }
    music_.reset(Mix_LoadMUS(file.c_str()));
    if (!music_) {
        logOnce(path, "cannot decode");
        return;
    }
    // Music counts plays, where 1 is once; Mix_PlayChannel counts repeats, where 0 is once.
    Mix_PlayMusic(music_.get(), loop ? -1 : 1);
}

void MixerAudioOutput::stopMusic() {
    Mix_HaltMusic();
    music_.reset();
}

void MixerAudioOutput::pauseMusic() {
    Mix_PauseMusic();
}

void MixerAudioOutput::resumeMusic() {
    Mix_ResumeMusic();
}

}  // namespace engine
