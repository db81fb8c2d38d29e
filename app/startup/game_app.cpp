#include "app/startup/game_app.h"

#include <cstdlib>

#include "app/edition.h"
#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/platform/file_utils.h"
#include "engine/window/sdl_window.h"
#include "host/host_calls.h"
#include "net/dropped_message_log.h"

GLContextAttrs CGameApp::initGLContextAttrs() {
    return GLContextAttrs{};
}

void CGameApp::createViewIfNeeded() {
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

bool CGameApp::applicationDidFinishLaunching() {
    engine::Director& director = engine::Director::instance();

    createViewIfNeeded();
    // A server can send malformed messages without end; their lines must not fill the log.
    dropped_message_log::setLimit(dropped_message_log::kClientLimit);
    director.setDesignResolution(kDesignWidth, kDesignHeight, engine::ResolutionPolicy::SHOW_ALL);
    director.setAnimationInterval(1.0f / 60.0f);

    registerBuiltinScenes();
    registerBuiltinPopups();
    root_ = CGameMain::createScene();
    CGameMain* main = g_GameMain;

    const EditionSettings& settings = edition::current();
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
