/*
 * Runs the start of the program from preloading to logon as a chain of callbacks and messages.
 * init starts the animation and queues the pictures; the last picture's callback sets up the UI
 * manager and connects to the server. The main URL message is stored and answered with a version
 * check, and the version reply leads to Loading_Login or to an update box. Loading_Login then logs
 * on with the saved login, opens the phone certification page or moves to the login scene.
 */
#include "scenes/entry/loading.h"

#include <string>

#include "app/edition.h"
#include "app/game_main.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/layout/timeline.h"
#include "engine/platform/audio.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/web_view.h"
#include "host/host_calls.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "net/packet.h"
#include "scenes/entry/login.h"
#include "scenes/entry/preload_lists.h"

namespace {

// The size is a template parameter so that one function takes sound lists of different lengths.
template <size_t N>
void preloadSounds(const std::array<std::string_view, N>& sounds) {
    engine::Audio& audio = engine::Audio::instance();
    for (std::string_view sound : sounds) {
        audio.preloadEffect(std::string(sound));
    }
}

}  // namespace

bool Loading::init() {
    if (!CUI_Base::init()) {
        return false;
    }
    // Without its layout the screen still preloads and connects; only the animation is missing.
    startAnimation();
    startPreload();
    scheduleUpdate();
    return true;
}

void Loading::startAnimation() {
    engine::LoadedLayout layout = attachBoundLayout(*this, *this, kLayout);
    m_Root = layout.root;
    if (!m_Root) {
        return;
    }
    if (layout.timeline) {
        m_Root->runAction(layout.timeline);
        // Plays from frame 0 in a loop, since the length of the wait is not known.
        layout.timeline->gotoFrameAndPlay(0, true);
    }
}

void Loading::startPreload() {
    engine::TextureCache& textures = engine::TextureCache::instance();
    // Stops one short of the end: with five pictures, 0 to 3 are requested here and 4 after the
    // sounds. Adding one to i, not subtracting from the unsigned size, avoids wrapping at zero.
    for (size_t i = 0; i + 1 < preload::kPictures.size(); ++i) {
        textures.addImageAsync(std::string(preload::kPictures[i]), [](engine::TexturePtr) {});
    }

    // The sounds load on the main thread, before the last picture is asked for.
    preloadSounds(preload::kGeneralSounds);
    preloadSounds(preload::kManVoiceSounds);
    preloadSounds(preload::kWomanVoiceSounds);

    // Loads complete in request order, so this one completes after all the others.
    textures.addImageAsync(std::string(preload::kPictures.back()), &Loading::onLastPictureLoaded);
}

// Uses no member of the screen, only g_GameMain, so it needs no live Loading object. A null
// texture ends the chain here, with no UI manager and no connection.
void Loading::onLastPictureLoaded(engine::TexturePtr texture) {
    if (!texture) {
        engine::log("Loading: %s did not load; staying on the loading screen",
                    std::string(preload::kPictures.back()).c_str());
        return;
    }
    if (g_GameMain == nullptr) {
        return;
    }
    if (g_GameMain->m_GameKind == kGameHoldem) {
        engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
        for (std::string_view sheet : preload::kSheets) {
            // A sheet that fails is logged and skipped; unlike the last picture, it does not stop
            // the connection.
            if (!frames.addSpriteFramesWithFile(std::string(sheet))) {
                engine::log("Loading: sheet %s did not load", std::string(sheet).c_str());
            }
        }
    }
    // The UI manager is set up before connecting, so it exists before the server can send
    // anything.
    g_GameMain->initUI_Manager();
    g_GameMain->ConnectServer();
}

// A message that does not read is dropped (and logged) by the message layer.
void Loading::DispatchPacket(CPacket& packet) {
    switch (packet.opcode()) {
        case OP_SC_VERSION_CHECK:
            onVersionCheck(packet);
            break;
        case OP_SC_MAIN_URL:
            onMainUrl(packet);
            break;
        default:
            break;
    }
}

void Loading::onVersionCheck(CPacket& packet) {
    const std::optional<VersionCheckReply> reply = VersionCheckReply::read(packet);
    if (!reply) {
        return;
    }
    const int32_t required = reply->requiredVersion;
    engine::log("GAME_VERSION_CHECK");
    if (g_GameMain == nullptr) {
        return;
    }
    // Go by the branches: a true result continues to the login, and a false one shows the update
    // box, whose confirmation event is kGuiEventDownloadAndEnd.
    if (g_GameMain->IsNeedGameUpdate(required)) {
        Loading_Login();
        return;
    }
    engine::log("UpdatePopup");
    g_GameMain->GameMessageBox(std::string(shownMessage(kMsgUpdateRequired)), 0,
                               kGuiEventDownloadAndEnd, kGuiEventNoCancel, nullptr);
}

void Loading::onMainUrl(CPacket& packet) {
    std::optional<MainUrlNotice> notice = MainUrlNotice::read(packet);
    if (!notice || g_GameMain == nullptr) {
        return;
    }
    // The URL is stored before the version check goes out, so it is already available when the
    // reply moves the login on.
    g_GameMain->m_MainURL = std::move(notice->url);
    CGameMain::Send_VersionCheck();
}

SavedLogin Loading::Loading_getUserData() {
    // The argument is the marker that Loading_Login compares with to tell that a value was not
    // saved.
    return readSavedLogin(kSavedLoginUndefined);
}

void Loading::Loading_Login() {
    const SavedLogin saved = Loading_getUserData();
    engine::log("UserID : %s", saved.id.c_str());
    if (g_GameMain == nullptr) {
        return;
    }
    const bool reducedMenu = g_GameMain->m_Flags[1] != 0;
    // An id without a password, or the reverse, counts as no saved login.
    const bool haveBoth =
        saved.id != kSavedLoginUndefined && saved.password != kSavedLoginUndefined;

    if (haveBoth) {
        // With the flag set no logon is sent from here, even with a full saved login; the
        // certification page opens instead, both through the host and inside the scene.
        if (reducedMenu) {
            openPhoneCertificationPage(true);
            return;
        }
        sendLogOn(saved.id, saved.password);
        return;
    }

    hideLoadingAnimation();
    if (reducedMenu) {
        openPhoneCertificationPage(false);
        return;
    }
    // Next frame: this screen is not torn down inside its own handler.
    g_GameMain->setNextScene(kSceneLogin);
}

void Loading::hideLoadingAnimation() {
    // The three widgets are bound from the layout, so without a root they must not be touched.
    if (!m_Root) {
        return;
    }
    m_BgAni->setVisible(false);
    m_AniLoading->setVisible(false);
    m_TextLoading->setVisible(false);
}

void Loading::openPhoneCertificationPage(bool alsoInScene) {
    const std::string address = edition::current().phoneCertificationPage;
    engine::Director& director = engine::Director::instance();
    const engine::Rect viewport = director.getViewport();
    // The host page opens in both cases and takes the viewport size in whole units; the page
    // inside the scene, added only on request, uses the visible size.
    LoadWebViewByJNI(address, "", static_cast<int>(viewport.size.width),
                     static_cast<int>(viewport.size.height));
    if (!alsoInScene) {
        return;
    }
    std::shared_ptr<engine::ui::WebView> page = engine::ui::WebView::create();
    const engine::Size visible = director.getVisibleSize();
    const engine::Vec2 origin = director.getVisibleOrigin();
    page->setContentSize(visible);
    page->setAnchorPoint({0.5f, 0.5f});
    // With the anchor in the middle, this point is the centre of the visible area: a 1280 by 720
    // area with its origin at 0, 0 puts it at 640, 360.
    page->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    page->setScalesPageToFit(true);
    page->loadURL(address);
    addChild(page);
}
