#include "engine/platform/audio.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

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
    EXPECT_TRUE(audio().calls().back().loop);
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << "resume does not restart stopped music";
    EXPECT_EQ(audio().calls()[3].name, "stopBackgroundMusic");
    EXPECT_EQ(audio().calls()[3].path, "Sound/bgm.mp3");
}

TEST_F(AudioTest, ClearingStartsIdsAgain) {
    audio().playEffect("a.wav");
    audio().clearForTesting();
    EXPECT_TRUE(audio().calls().empty());
    EXPECT_EQ(audio().playEffect("a.wav"), 1u);
}

}  // namespace
}  // namespace engine
