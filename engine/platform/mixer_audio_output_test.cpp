// The real mixer on SDL's "disk" audio driver: the mixed output lands in a raw file (16-bit
// stereo at the device rate), which the tests read back to hear what a player would.

#include "engine/platform/mixer_audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/testing/log_capture.h"
#include "engine/platform/audio.h"
#include "engine/platform/test_temp_dir.h"

namespace engine {
namespace {

using namespace std::chrono_literals;

// A mono 16-bit WAV of a sine tone, at a rate other than the device's so SDL converts it.
std::string toneWav(double seconds, int rate = 22050, double hz = 440.0) {
    // At the default rate, 0.2 s gives 4410 samples, or 8820 bytes of data.
    const auto samples = static_cast<uint32_t>(seconds * rate);
    std::string out;
    // WAV fields are little-endian, so the lowest byte goes out first whatever the host's byte
    // order.
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 for the format
    // chunk, 8 for the data header, then two bytes a sample.
    put(36 + samples * 2, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate) * 2, 4);
    put(2, 2);
    put(16, 2);
    out += "data";
    put(samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        const double v = 12000.0 * std::sin(2.0 * M_PI * hz * i / rate);
        // Going through int16_t and then uint16_t keeps the bit pattern of negative samples: -1 is
        // written as ff ff.
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))), 2);
    }
    return out;
}

// Matches one stereo frame of the raw file, left sample first, so that closeAndListen() can copy
// the bytes straight in.
struct Frame {
    int16_t left;
    int16_t right;
};

// What the device played, and where sound was in it.
struct Heard {
    std::vector<Frame> frames;

    // The test tone peaks at 12000, far above this limit, so even a side at half volume counts as
    // loud.
    static bool loud(int16_t s) { return s > 500 || s < -500; }
    bool leftHeard() const {
        for (const Frame& f : frames)
            if (loud(f.left))
                return true;
        return false;
    }
    bool rightHeard() const {
        for (const Frame& f : frames)
            if (loud(f.right))
                return true;
        return false;
    }
    // Frames from the first loud one to the last.
    size_t soundingSpan() const {
        // Quiet samples between the two ends, such as the tone's zero crossings, do not shorten
        // the span. Loud frames at 100 and 300 give 201. With no loud frame, first stays at the
        // size and the result is 0.
        size_t first = frames.size(), last = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (loud(frames[i].left) || loud(frames[i].right)) {
                first = std::min(first, i);
                last = i;
            }
        }
        return first < frames.size() ? last - first + 1 : 0;
    }
    bool silentAtTheEnd(size_t count) const {
        // A recording shorter than asked for fails, so an empty file cannot pass as silence.
        if (frames.size() < count)
            return false;
        for (size_t i = frames.size() - count; i < frames.size(); ++i)
            if (loud(frames[i].left) || loud(frames[i].right))
                return false;
        return true;
    }
};

// The buffers the mixer has handed the device: the tests wait for the device, not the clock,
// so a loaded machine that starves the audio thread makes them slower, not wrong.
std::atomic<int> g_buffersMixed{0};

// Runs on SDL's audio thread while the test thread reads the counter, hence the atomic.
void countBuffer(void* /*udata*/, Uint8* /*stream*/, int /*len*/) {
    g_buffersMixed.fetch_add(1);
}

// Waits until `count` more buffers were mixed (a few seconds at most).
void waitForBuffers(int count) {
    // The target is relative to the buffers mixed so far. After 500 waits of 10 ms the function
    // returns without an error and leaves the verdict to the caller's checks.
    const int target = g_buffersMixed.load() + count;
    for (int i = 0; i < 500 && g_buffersMixed.load() < target; ++i) {
        std::this_thread::sleep_for(10ms);
    }
}

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::instance().clearForTesting();
        dir_.write("Sound/tone.wav", toneWav(0.2));
        dir_.write("Sound/long.wav", toneWav(1.0));
        dir_.write("Sound/man/m_call.wav", toneWav(0.2, 22050, 300.0));
        dir_.write("Sound/broken.wav", "RIFF not really a sound");
    }
    void TearDown() override { Audio::instance().clearForTesting(); }

    std::unique_ptr<MixerAudioOutput> openMixer() {
        MixerAudioOutput::Options options;
        // Names are looked up in the temporary directory and not through FileUtils. The lambda
        // holds this, so the mixer must not be used after the fixture is gone.
        options.resolve = [this](const std::string& name) {
            const std::string path = dir_ / name;
            return std::ifstream(path).good() ? path : std::string();
        };
        auto mixer = MixerAudioOutput::open(options);
        if (!mixer) {
            ADD_FAILURE() << "SDL's disk audio driver did not open: " << SDL_GetError();
            return mixer;
        }
        Mix_SetPostMix(&countBuffer, nullptr);
        return mixer;
    }

    // Closes the mixer (the driver writes its file out) and reads what it played.
    Heard closeAndListen(std::unique_ptr<MixerAudioOutput> mixer) {
        // The rate has to be read before the mixer is destroyed. Tests that gave the mixer to
        // Audio pass null once they have released it, and frequency_ is then 0.
        frequency_ = mixer ? mixer->frequency() : 0;
        mixer.reset();
        Audio::instance().setOutput(nullptr);
        std::ifstream in(output_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        Heard heard;
        heard.frames.resize(bytes.size() / sizeof(Frame));
        if (!heard.frames.empty()) {
            std::memcpy(heard.frames.data(), bytes.data(), heard.frames.size() * sizeof(Frame));
        }
        return heard;
    }

    // Returns once the effect has ended, or after about five seconds. The two extra buffers let
    // its last samples get to the device before the caller closes it.
    static void waitWhileSounding(const MixerAudioOutput& mixer, unsigned id) {
        for (int i = 0; i < 500 && mixer.isSounding(id); ++i) std::this_thread::sleep_for(10ms);
        waitForBuffers(2);
    }

    TestTempDir dir_;
    // Members are initialised in this order: the path needs dir_, and file_ needs the path. Both
    // variables are therefore set before a test can open the mixer.
    std::string output_ = dir_ / "mixed.raw";
    ScopedEnv driver_{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv file_{"SDL_DISKAUDIOFILE", output_.c_str()};
    int frequency_ = 0;
};

TEST_F(MixerTest, PanAndGainPlaceTheEffectInTheStereoField) {
    struct Case {
        float pan;
        float gain;
        bool left;
        bool right;
    };
    // Full pan mutes the far side. At pan 0.5 the left side still plays at about half volume,
    // peaking near 6000, so both sides are heard.
    const Case cases[] = {
        {0.0f, 1.0f, true, true}, {-1.0f, 1.0f, true, false}, {1.0f, 1.0f, false, true},
        {0.5f, 1.0f, true, true}, {0.0f, 0.0f, false, false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<MixerAudioOutput> mixer = openMixer();
        ASSERT_TRUE(mixer);
        mixer->play(1, "Sound/tone.wav", EffectParams{false, 1.0f, c.pan, c.gain});
        waitWhileSounding(*mixer, 1);
        const Heard heard = closeAndListen(std::move(mixer));
        EXPECT_EQ(heard.leftHeard(), c.left) << "pan " << c.pan << " gain " << c.gain;
        EXPECT_EQ(heard.rightHeard(), c.right) << "pan " << c.pan << " gain " << c.gain;
    }
}

TEST_F(MixerTest, PitchChangesHowLongTheEffectSounds) {
    struct Case {
        float pitch;
        double seconds;  // of the 0.2 s tone
    };
    for (const Case& c : {Case{1.0f, 0.2}, Case{2.0f, 0.1}, Case{0.5f, 0.4}}) {
        std::unique_ptr<MixerAudioOutput> mixer = openMixer();
        ASSERT_TRUE(mixer);
        mixer->play(1, "Sound/tone.wav", EffectParams{false, c.pitch, 0.0f, 1.0f});
        waitWhileSounding(*mixer, 1);
        const Heard heard = closeAndListen(std::move(mixer));
        // Must follow closeAndListen(), which sets frequency_. At 44100 Hz, pitch 2 gives 0.1 s or
        // 4410 frames, with 8% or about 353 frames of leeway either way.
        const double expected = c.seconds * frequency_;
        EXPECT_NEAR(static_cast<double>(heard.soundingSpan()), expected, expected * 0.08)
            << "pitch " << c.pitch;
    }
}

TEST_F(MixerTest, TheAudioEngineDrivesTheMixer) {
    Audio& audio = Audio::instance();
    audio.setVoiceEffects({"Sound/man/m_call.wav"});
    audio.preloadEffect("Sound/long.wav");  // before the output: handed over when it attaches
    std::unique_ptr<MixerAudioOutput> owned = openMixer();
    ASSERT_TRUE(owned);
    // Taken before ownership moves to Audio, and valid until setOutput(nullptr) below destroys the
    // mixer.
    MixerAudioOutput& mixer = *owned;
    audio.setOutput(std::move(owned));

    // Both effects loop, so they cannot run out on a slow machine and make a later check fail for
    // the wrong reason.
    const unsigned loop = audio.playEffect("Sound/long.wav", true);
    const unsigned voice = audio.playEffect("Sound/man/m_call.wav", true);
    waitForBuffers(3);
    EXPECT_TRUE(mixer.isSounding(loop));
    audio.pauseEffect(loop);
    EXPECT_FALSE(mixer.isSounding(loop));
    audio.resumeEffect(loop);
    EXPECT_TRUE(mixer.isSounding(loop));

    // Sound off stops the effect at once and leaves the voice; voices off stops the voice.
    audio.setEffectsEnabled(false);
    EXPECT_FALSE(mixer.isSounding(loop));
    EXPECT_TRUE(mixer.isSounding(voice));
    const unsigned muted = audio.playEffect("Sound/long.wav");
    EXPECT_FALSE(mixer.isSounding(muted));
    audio.setVoicesEnabled(false);
    EXPECT_FALSE(mixer.isSounding(voice));

    audio.setEffectsEnabled(true);
    const unsigned again = audio.playEffect("Sound/long.wav", true);
    EXPECT_TRUE(mixer.isSounding(again));
    audio.stopEffect(again);
    EXPECT_FALSE(mixer.isSounding(again));

    // Once everything stopped, the device plays silence (8 buffers: 4096 frames).
    waitForBuffers(8);
    // Lets go of the mixer, which closes the device, so the recording is complete when
    // closeAndListen(nullptr) reads it.
    audio.setOutput(nullptr);
    const Heard heard = closeAndListen(nullptr);
    EXPECT_GT(heard.soundingSpan(), 0u);
    EXPECT_TRUE(heard.silentAtTheEnd(2000));
}

TEST_F(MixerTest, MusicPlaysUntilTheMusicSwitchGoesOff) {
    Audio& audio = Audio::instance();
    std::unique_ptr<MixerAudioOutput> mixer = openMixer();
    ASSERT_TRUE(mixer);
    audio.setOutput(std::move(mixer));
    audio.playBackgroundMusic("Sound/long.wav");
    waitForBuffers(4);
    // SDL_mixer has a single music stream and reports on it globally, so the check works although
    // Audio now owns the mixer.
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    audio.setMusicEnabled(false);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    waitForBuffers(8);
    audio.setOutput(nullptr);
    const Heard heard = closeAndListen(nullptr);
    EXPECT_TRUE(heard.leftHeard() && heard.rightHeard());
    // The eight buffers waited for above hold 4096 frames at the default size, so the last 2000
    // were mixed after the music stopped.
    EXPECT_TRUE(heard.silentAtTheEnd(2000));
}

TEST_F(MixerTest, AMissingOrBrokenFilePlaysNothingAndIsLoggedOnce) {
    testing::LogCapture log;
    std::unique_ptr<MixerAudioOutput> mixer = openMixer();
    ASSERT_TRUE(mixer);
    for (unsigned id = 1; id <= 3; ++id) {
        mixer->play(id, "Sound/missing.wav", EffectParams{});
        // Pitch 1.5 sends this play through the resampling path, which has to pass on the failed
        // load instead of copying from it. Each of the three plays tries the file again, yet one
        // line is logged.
        mixer->play(10 + id, "Sound/broken.wav", EffectParams{true, 1.5f, 0.0f, 1.0f});
        EXPECT_FALSE(mixer->isSounding(id));
        EXPECT_FALSE(mixer->isSounding(10 + id));
    }
    EXPECT_EQ(log.matching("Audio: no file for Sound/missing.wav").size(), 1u);
    EXPECT_EQ(log.matching("Audio: cannot decode Sound/broken.wav").size(), 1u);
    waitForBuffers(4);
    const Heard heard = closeAndListen(std::move(mixer));
    // An empty recording would also have a span of 0, so this shows first that silence was really
    // recorded.
    EXPECT_FALSE(heard.frames.empty()) << "the device played on, silence";
    EXPECT_EQ(heard.soundingSpan(), 0u);
}

}  // namespace
}  // namespace engine
