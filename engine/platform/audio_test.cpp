/*
 * Drives the process-wide audio engine through its public calls and checks both what it reports
 * and what it recorded, with no output attached, so nothing is heard. Audible results are read
 * from the playing and paused queries, while arguments and muting are read from the call record.
 * Because the record is in call order, tests pick entries by position or take the last one
 * straight after a call. The last test also goes through the stored settings, using a temporary
 * user directory.
 */
#include "engine/platform/audio.h"

#include <gtest/gtest.h>

#include "engine/platform/file_utils.h"
#include "engine/platform/sound_switches.h"
#include "engine/platform/test_temp_dir.h"
#include "engine/platform/user_settings.h"

namespace engine {
namespace {

// The engine is a singleton, so ids, switches and the record would carry over from one test to the
// next. Clearing on both sides lets a test expect its first effect to get id 1 and leaves nothing
// behind for other fixtures.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { audio().clearForTesting(); }
    void TearDown() override { audio().clearForTesting(); }
    static Audio& audio() { return Audio::instance(); }
};

TEST_F(AudioTest, EffectsGetFreshIdsAndEveryCallIsRecorded) {
    audio().preloadEffect("Sound/Bet.wav");
    const unsigned first = audio().playEffect("Sound/Bet.wav");
    const unsigned second = audio().playEffect("Sound/man/m_call.wav", true, 1.5f, -0.5f, 0.25f);
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(second, 2u);
    EXPECT_TRUE(audio().isEffectPreloaded("Sound/Bet.wav"));

    const auto calls = audio().calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "preloadEffect");
    EXPECT_EQ(calls[0].path, "Sound/Bet.wav");
    // The whole struct is compared, so fields left at their defaults count too: muted must be
    // false here. The pitch, pan and gain values are exact in binary, which makes plain equality
    // on floats sound.
    AudioCall expected;
    expected.name = "playEffect";
    expected.path = "Sound/man/m_call.wav";
    expected.id = 2;
    expected.loop = true;
    expected.pitch = 1.5f;
    expected.pan = -0.5f;
    expected.gain = 0.25f;
    EXPECT_EQ(calls[2], expected);
    EXPECT_EQ(calls[1].pitch, 1.0f) << "defaults: pitch 1, pan 0, gain 1, no loop";
    EXPECT_EQ(calls[1].gain, 1.0f);
    EXPECT_FALSE(calls[1].loop);
}

// Effect a loops and b does not, and each change to one is followed by a look at the other. Two
// effects have been started when id 99 is used, so the last play must get 3.
TEST_F(AudioTest, PauseResumeAndStopChangeOnlyTheirEffect) {
    const unsigned a = audio().playEffect("a.wav", true);
    const unsigned b = audio().playEffect("b.wav");
    audio().pauseEffect(a);
    EXPECT_TRUE(audio().isEffectPaused(a));
    EXPECT_FALSE(audio().isEffectPlaying(a));
    EXPECT_TRUE(audio().isEffectPlaying(b));
    audio().resumeEffect(a);
    EXPECT_TRUE(audio().isEffectPlaying(a));
    audio().stopEffect(b);
    EXPECT_FALSE(audio().isEffectPlaying(b));
    EXPECT_TRUE(audio().isEffectPlaying(a));
    // An id never handed out is recorded and changes nothing.
    audio().pauseEffect(99);
    EXPECT_FALSE(audio().isEffectPaused(99));
    EXPECT_EQ(audio().calls().back().name, "pauseEffect");
    EXPECT_EQ(audio().calls().back().id, 99u);
    // A stopped id is not reused.
    EXPECT_EQ(audio().playEffect("c.wav"), 3u);
}

TEST_F(AudioTest, BackgroundMusic) {
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().playBackgroundMusic("Sound/bgm.mp3");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // Music loops unless told otherwise, the opposite of the default for effects.
    EXPECT_TRUE(audio().calls().back().loop);
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "resume does not restart stopped music";
    // Entry 3 is the stop, after play, pause and resume at 0 to 2. It carries the path of the
    // music it ended, although the stop call itself takes no path.
    EXPECT_EQ(audio().calls()[3].name, "stopBackgroundMusic");
    EXPECT_EQ(audio().calls()[3].path, "Sound/bgm.mp3");
}

TEST_F(AudioTest, ClearingStartsIdsAgain) {
    audio().playEffect("a.wav");
    audio().clearForTesting();
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_EQ(audio().playEffect("a.wav"), 1u);
}

// The looping effect takes id 1 and 512 + 256 = 768 one-shots follow with ids 2 to 769, enough to
// pass both limits. The record then holds the last 512 calls, ids 258 to 769.
TEST_F(AudioTest, ALongSessionKeepsOnlyTheRecentCallsAndEffects) {
    const unsigned music = audio().playEffect("Sound/slotsound.wav", true);
    for (size_t i = 0; i < Audio::kRecentCalls + Audio::kTrackedEffects; ++i) {
        audio().playEffect("Sound/Bet.wav");
    }
    const auto calls = audio().calls();
    EXPECT_EQ(calls.size(), Audio::kRecentCalls);
    EXPECT_EQ(calls.back().id, Audio::kRecentCalls + Audio::kTrackedEffects + 1)
        << "the newest call is kept, the oldest dropped";
    // Id 1 is the oldest effect of all, so it survives only because forgetting picks out one-shots
    // and passes over loops.
    EXPECT_TRUE(audio().isEffectPlaying(music)) << "a looping effect outlives the one-shots";
    EXPECT_FALSE(audio().isEffectPlaying(2)) << "the oldest one-shot is forgotten";
}

TEST_F(AudioTest, TheSoundAndVoiceSwitchesEachSilenceTheirOwnEffects) {
    const std::string effect = "Sound/Bet.wav";
    const std::string voice = "Sound/woman/w_call.wav";
    // The voice list alone decides which switch governs a path. The bet sound is not on it and so
    // follows the sound switch.
    audio().setVoiceEffects({voice, "Sound/man/m_call.wav"});
    struct Case {
        bool soundOn;
        bool voiceOn;
        bool effectHeard;
        bool voiceHeard;
    };
    // All four switch settings, each with what should be heard. In the second row sound is off and
    // voice on, so the bet sound falls silent while the spoken call goes on.
    const Case cases[] = {{true, true, true, true},
                          {false, true, false, true},
                          {true, false, true, false},
                          {false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "sound " << c.soundOn << " voice " << c.voiceOn);
        // Both switches go on before the loops start. If one were still off from the previous row,
        // its loop would begin muted and the check that switching off stops a playing effect would
        // prove nothing.
        audio().setEffectsEnabled(true);
        audio().setVoicesEnabled(true);
        const unsigned loopingEffect = audio().playEffect(effect, true);
        const unsigned loopingVoice = audio().playEffect(voice, true);
        // Applied at once: what already plays stops.
        audio().setEffectsEnabled(c.soundOn);
        audio().setVoicesEnabled(c.voiceOn);
        EXPECT_EQ(audio().isEffectPlaying(loopingEffect), c.effectHeard);
        EXPECT_EQ(audio().isEffectPlaying(loopingVoice), c.voiceHeard);
        // And later plays are muted (their ids still fresh).
        const unsigned later = audio().playEffect(effect);
        // The last record must be read before anything else is played. Muting shows in the record
        // and in the playing state, and both are checked.
        EXPECT_EQ(audio().calls().back().muted, !c.effectHeard);
        EXPECT_EQ(audio().isEffectPlaying(later), c.effectHeard);
        audio().playEffect(voice);
        EXPECT_EQ(audio().calls().back().muted, !c.voiceHeard);
        // Ends the loops that this row left playing, so the next row starts with no effects
        // running.
        audio().stopAllEffects();
    }
}

TEST_F(AudioTest, MusicOffSilencesTheMusicAndOnBringsItBack) {
    audio().playBackgroundMusic("Sound/bgm.wav");
    audio().setMusicEnabled(false);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().setMusicEnabled(true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying()) << "the music asked for comes back";

    // Stopping first drops the earlier request, so the music that returns below can only be the
    // one asked for while the switch was off.
    audio().stopBackgroundMusic();
    audio().setMusicEnabled(false);
    audio().playBackgroundMusic("Sound/lobby.wav");
    EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "asked for while off: kept for later";
    EXPECT_TRUE(audio().calls().back().muted);
    audio().setMusicEnabled(true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    // The switch and the pause are separate states: turning the switch off and on must leave the
    // pause in place.
    audio().pauseBackgroundMusic();
    audio().setMusicEnabled(false);
    audio().setMusicEnabled(true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "switching on does not resume a pause";
}

TEST_F(AudioTest, TheSwitchesApplyAtOnceAndOutliveARestart) {
    TestTempDir dir;
    // The directory is redirected before the settings are reloaded and before any switch is
    // stored, so the test works on the temporary directory instead of the user's own settings.
    FileUtils::instance().setWritablePathForTesting(dir.path());
    UserSettings::instance().reloadForTesting();

    audio().playBackgroundMusic("Sound/bgm.wav");
    sound_switches::setMusicOn(false);
    sound_switches::setSoundOn(false);
    sound_switches::setVoiceOn(true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    EXPECT_FALSE(audio().isEffectsEnabled());

    // A restart: fresh audio engine and settings read again from the file.
    audio().clearForTesting();
    UserSettings::instance().reloadForTesting();
    // The fallback passed is true, so false can only come from a stored value.
    EXPECT_FALSE(UserSettings::instance().getBoolForKey("Effect", true))
        << "the key the logon reads";
    sound_switches::applyStored();
    // Clearing the engine turned its switches on, so finding them off here shows that the stored
    // values were applied.
    EXPECT_FALSE(audio().isMusicEnabled());
    EXPECT_FALSE(audio().isEffectsEnabled());
    EXPECT_TRUE(audio().isVoicesEnabled());

    // Nothing stored: everything on.
    UserSettings::instance().deleteValueForKey("Music");
    UserSettings::instance().deleteValueForKey("Effect");
    sound_switches::applyStored();
    EXPECT_TRUE(audio().isMusicEnabled());
    EXPECT_TRUE(audio().isEffectsEnabled());

    // The settings and file singletons outlive this test and TearDown resets only the audio
    // engine, so they are put back here.
    UserSettings::instance().reloadForTesting();
    FileUtils::instance().resetForTesting();
}

}  // namespace
}  // namespace engine
