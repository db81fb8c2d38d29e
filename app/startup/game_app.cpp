/*
 * Sets the client up at launch and pauses or resumes it as the host moves it between background
 * and foreground. The launch settles the view first, since the audio start depends on whether a
 * window is wanted, then registers scenes and popups, builds the root scene, shows the loading
 * screen and hands the root to the director. The window itself is not opened here; createdWindow_
 * records the decision for others.
 */
#include "app/startup/game_app.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/edition.h"
#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/audio.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/mixer_audio_output.h"
#include "engine/platform/sound_switches.h"
#include "engine/window/sdl_window.h"
#include "host/host_calls.h"
#include "net/dropped_message_log.h"
#include "scenes/entry/preload_lists.h"

CGameApp::~CGameApp() {
    // Removes the output only when this object installed it, so one set by other code stays in
    // place.
    if (openedAudio_) {
        engine::Audio::instance().setOutput(nullptr);
    }
}

GLContextAttrs CGameApp::initGLContextAttrs() {
    return GLContextAttrs{};
}

void CGameApp::createViewIfNeeded() {
    // Leaves the frame size as the host set it; createdWindow_ stays false, so no mixer is opened
    // either.
    if (options_.hostSuppliesView) {
        return;
    }
    // The desktop view is a 1280 x 720 window at a zoom of 1.0; without a display (or when
    // asked) the same frame runs headless.
    createdWindow_ = engine::displayAvailable() && !options_.headless;
    engine::Director::instance().setFrameSize(kDesignWidth, kDesignHeight);
    engine::log(createdWindow_ ? "CGameApp: window \"Pelora\" %.0f x %.0f"
                               : "CGameApp: headless view %.0f x %.0f",
                kDesignWidth, kDesignHeight);
}

void CGameApp::startAudio() {
    engine::Audio& audio = engine::Audio::instance();
    std::vector<std::string> voices;
    voices.reserve(preload::kManVoiceSounds.size() + preload::kWomanVoiceSounds.size());
    for (std::string_view path : preload::kManVoiceSounds) voices.emplace_back(path);
    for (std::string_view path : preload::kWomanVoiceSounds) voices.emplace_back(path);
    audio.setVoiceEffects(voices);
    engine::sound_switches::applyStored();
    if (createdWindow_ && !audio.hasOutput()) {
        // No sound device (a machine without a sound card): the client runs silent.
        if (auto mixer = engine::MixerAudioOutput::open()) {
            audio.setOutput(std::move(mixer));
            openedAudio_ = true;
        }
    }
}

bool CGameApp::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::instance();

    createViewIfNeeded();
    startAudio();
    // A server can send malformed messages without end; their lines must not fill the log.
    dropped_message_log::setLimit(dropped_message_log::kClientLimit);
    director.setDesignResolution(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::SHOW_ALL);
    director.setAnimationInterval(1.0f / 60.0f);

    // Registration must precede changeScene, which builds the loading screen at once from what is
    // registered.
    registerBuiltinScenes();
    registerBuiltinPopups();
    root_ = CGameMain::createScene();
    // createScene leaves the main controller in g_GameMain, so this must be read after it.
    CGameMain* main = g_GameMain;

    const EditionSettings& settings = edition::current();
    // The edition's directory joins the search path before changeScene, so the loading screen is
    // built with it already in effect.
    if (!settings.searchPath.empty()) {
        engine::FileUtils::instance().addSearchPath(settings.searchPath);
    }

    if (main) {
        main->changeScene(kSceneLoading);
        main->attachNetwork();
    }

    director.runWithScene(root_);
    return true;
}

void CGameApp::applicationDidEnterBackground() {
    engine::Director::instance().stopAnimation();
    jni_setKeepScreenOff();
}

void CGameApp::applicationWillEnterForeground() {
    engine::Director::instance().startAnimation();
    jni_setKeepScreenOn();
}
