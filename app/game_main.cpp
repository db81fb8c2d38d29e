/*
 * Runs the client from one long-lived layer: each update handles network input, then a pending
 * screen switch, then the ping and premium timers, then at most one disconnect notice. A received
 * packet goes to the current screen first and to the global handlers second, while requests leave
 * through the connection manager. Screens share the player record, the room and the scene ids kept
 * here. Several requests lock touch input as they are sent and do not unlock it themselves. Host
 * callbacks reach the controller through a global pointer that the constructor sets and the
 * destructor clears.
 */
#include "app/game_main.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "app/edition.h"
#include "app/saved_login.h"
#include "app/scene_factory.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/input/touch.h"
#include "engine/platform/audio.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/image_view.h"
#include "host/host_calls.h"
#include "host/native_callbacks.h"
#include "net/messages/economy_messages.h"
#include "net/messages/logon_messages.h"
#include "net/messages/room_messages.h"
#include "net/network_manager.h"
#include "net/packet.h"
#include "rules/stake_tables.h"
#include "ui/chat_lines.h"
#include "ui/gui_event_sink.h"
#include "ui/popup_factory.h"
#include "ui/popup_ids.h"
#include "ui/shop_view.h"
#include "ui/ui_manager.h"

CGameMain* g_GameMain = nullptr;

namespace {

constexpr int kPopupManagerZOrder = 10;

}  // namespace

CGameMain::CGameMain()
    : m_EditionId(edition::kBuildEdition),
      m_DisconnectQueue(std::make_shared<DisconnectNoticeQueue>()) {
    // Both globals are set in the constructor, ahead of init(), so code reached from init() can
    // already use them.
    g_GameMain = this;
    setGuiEventSink(this);
}

CGameMain::~CGameMain() {
    // Each global is cleared only while it still points here. If a newer controller has taken
    // over, destroying the older one leaves the newer one's pointer, handlers and event sink in
    // place.
    if (g_GameMain == this) {
        host::setNativeCallbackHandlers({});
        g_GameMain = nullptr;
    }
    if (guiEventSink() == this) {
        setGuiEventSink(nullptr);
    }
}

std::shared_ptr<engine::Scene> CGameMain::createScene() {
    auto scene = engine::Scene::create();
    auto main = engine::create<CGameMain>();
    // When the controller could not be made, the scene is returned without a child, so a non-null
    // scene alone does not prove that a controller exists.
    if (scene && main) {
        scene->addChild(main);
    }
    return scene;
}

bool CGameMain::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    installNativeCallbacks();
    scheduleUpdate();
    return true;
}

// ---- the frame ------------------------------------------------------------------------------

void CGameMain::update(float dt) {
    // One received message per displayed frame.
    ProcessPacket();

    // Runs after the packet step, so a switch requested by this frame's message happens in this
    // same frame, but only once the handler has returned. The old screen is therefore not removed
    // in the middle of its own dispatch.
    if (m_PendingSceneId != 0) {
        // Cleared first: the new screen's init() may already ask for the next switch.
        const int32_t next = std::exchange(m_PendingSceneId, 0);
        changeScene(next);
    }

    if (m_LoggedIn) {
        pumpPing(dt);
        pumpPremiumClock(dt);
    }

    showOneDisconnectNotice();
}

void CGameMain::pumpPing(float dt) {
    // The countdown starts at 0, so the first ping leaves on the first frame after logon.
    m_PingCountdown -= dt;
    // With the countdown at 0 and a frame of 0.016 s, the value becomes -0.016, a ping leaves and
    // the countdown restarts at 5.0. The overshoot is discarded, so the real gap is five seconds
    // plus up to about a frame.
    if (m_PingCountdown < 0) {
        m_PingCountdown = kPingInterval;
        SendPing();
    }
}

void CGameMain::pumpPremiumClock(float dt) {
    // The value may end slightly below zero and then stays there: 0.010 less a 0.016 s frame gives
    // -0.006, which fails this test on the next frame.
    if (My_Infomation.premiumLevel > 0 && My_Infomation.premiumValue >= 0) {
        My_Infomation.premiumValue -= static_cast<double>(dt);
    }
}

void CGameMain::showOneDisconnectNotice() {
    // A source replaces the queue entirely: while one is set, codes pushed by the network stay
    // queued and are not popped here.
    const std::optional<int32_t> code =
        m_NoticeSource ? m_NoticeSource() : m_DisconnectQueue->pop();
    if (!code) {
        return;
    }
    // The tap sees each code before it is interpreted, including codes that match neither branch
    // below and show no box.
    if (m_NoticeTap) {
        m_NoticeTap(*code);
    }
    if (*code == DisconnectNoticeQueue::kConnectFailed) {
        disconnectDialog(std::string(shownMessage(kMsgConnectFailed)));
    } else if (*code == DisconnectNoticeQueue::kConnectionLost) {
        disconnectDialog(std::string(shownMessage(kMsgConnectionClosed)));
    }
}

// ---- connection -----------------------------------------------------------------------------

void CGameMain::ConnectSuccess() {
    Send_VersionCheck();
}

void CGameMain::attachNetwork() {
    CNetworkManager* network = CNetworkManager::GetInstance();
    // The key and both callbacks are in place before ConnectServer opens the connection, so the
    // first frame sent and an early failure already find them.
    network->setScramblerKey(edition::current().scrambler);
    network->setConnectCallback(&CGameMain::ConnectSuccess);
    // The sink runs on the network thread and may outlive this object: it holds the queue.
    std::shared_ptr<DisconnectNoticeQueue> queue = m_DisconnectQueue;
    network->setErrorSink([queue](int code) { queue->push(code); });
}

void CGameMain::ConnectServer() {
    // Reads the stored settings, so the launch must have called setCurrent beforehand for a
    // command-line or environment endpoint to be used here.
    const EditionSettings& settings = edition::current();
    if (m_EditionId == 1) {
        m_Flags[1] = 1;  // reduced menu
    }
    // Comes before the offline return, so a replay also gets the scrambler key and callbacks even
    // though no connection is opened.
    attachNetwork();
    if (m_Offline) {
        engine::log("ConnectServer: offline (a replay), no connection");
        return;
    }
    CNetworkManager::GetInstance()->ConnectServer(settings.host, settings.port);
}

// ---- scenes ---------------------------------------------------------------------------------

void CGameMain::changeScene(int id) {
    // Building a screen holds up the main thread and with it pumpPing, so this ping goes out ahead
    // of that pause. It leaves m_PingCountdown alone, and it is sent even when the id below turns
    // out to be unknown.
    if (CNetworkManager::GetInstance()->IsConnecting()) {
        SendPing();
    }
    if (!isKnownSceneId(id)) {
        return;
    }

    // Both ids are updated before the new screen is built, so its constructor and init() can read
    // where the player came from. On the first switch there is no previous screen and both ids
    // become equal: switching from 0 to 10 leaves previous 10 and current 10.
    m_PrevSceneId = m_CurSceneId;
    m_CurSceneId = id;
    if (m_PrevSceneId == 0) {
        m_PrevSceneId = id;
    }

    // The child list and m_CurScene each hold a reference, so both must be released for the old
    // screen to go away.
    if (m_CurScene) {
        removeChild(m_CurScene, true);
        m_CurScene.reset();
    }

    CloseUI_All();

    // From here on a failure leaves no current screen: m_CurScene stays empty although
    // m_CurSceneId already names the new scene. Packets then go to the global handlers alone.
    std::shared_ptr<CUI_Base> scene = constructScene(id);
    if (!scene) {
        engine::log("changeScene: no screen for scene %d", id);
        return;
    }
    if (!scene->init()) {
        engine::log("changeScene: scene %d failed to initialise", id);
        return;
    }
    // Published only after init() succeeded, so a packet is not dispatched to a half-built screen.
    // During init() itself, GetCurrentScene() still returns null.
    m_CurScene = scene;
    addChild(scene);
    // Headless runs show the way through the screens in the log.
    engine::log("changeScene: scene %d (%s)", id, scene->typeName());
}

// ---- popups ---------------------------------------------------------------------------------

void CGameMain::initUI_Manager() {
    if (m_UIManager) {
        return;
    }
    std::shared_ptr<CUI_Manager> manager = engine::create<CUI_Manager>();
    if (!manager) {
        engine::log("initUI_Manager: the popup manager failed to initialise");
        return;
    }
    // Stored only on success; after a failed attempt the pointer stays empty and the next wrapper
    // that needs a popup tries again.
    m_UIManager = manager;
    // Above every screen (screens sit at the default z-order).
    addChild(manager, kPopupManagerZOrder);
}

std::shared_ptr<engine::Node> CGameMain::GetUI(int id) {
    initUI_Manager();
    return m_UIManager ? m_UIManager->GetUI(id) : nullptr;
}

// Unlike GetUI, this does not create the popup manager and returns null before there is one. Use
// it where merely looking for a popup must not bring the manager into being.
std::shared_ptr<engine::Node> CGameMain::GetUI_Ptr(int index) {
    return m_UIManager ? m_UIManager->GetUI_Ptr(index) : nullptr;
}

bool CGameMain::isVisibleUI(int id) {
    // GetUI is used here, so asking about visibility can itself create the popup manager.
    std::shared_ptr<engine::Node> popup = GetUI(id);
    return popup && popup->isVisible();
}

void CGameMain::setVisible_UI(int id, bool visible) {
    initUI_Manager();
    if (m_UIManager) {
        m_UIManager->setDialogVisible(id, visible);
    }
}

void CGameMain::GameMessageBox(std::string text, unsigned type, int32_t okId, int32_t cancelId,
                               void* context) {
    engine::log("GameMessageBox(%u, %d, %d) : %s", type, okId, cancelId, text.c_str());
    initUI_Manager();
    if (m_UIManager) {
        m_UIManager->GameMessageBox(text, type, okId, cancelId, context);
    }
}

void CGameMain::CloseUI_All() {
    // The first changeScene may run before any manager exists; there is nothing to close then, and
    // no manager is made for it.
    if (m_UIManager) {
        m_UIManager->CloseUI_All();
    }
}

void CGameMain::disconnectDialog(std::string text) {
    GameMessageBox(std::move(text), 0, kGuiEventEndApp, kGuiEventNoCancel, nullptr);
}

void CGameMain::resultCheckNick_Present(char result) {
    const char* text = result == 0 ? "Ашиглагдаж байгаа нэр." : "Ашиглагдаагүй нэр.";
    GameMessageBox(text, 0, kGuiEventNone, kGuiEventNoCancel, nullptr);
}

void CGameMain::addChatMessage(std::string text, uint8_t kind, std::string* sender) {
    // The line is dropped only when there is no chat box to take it.
    if (auto* chat = dynamic_cast<CChatLines*>(GetUI(popup::kChatBox).get())) {
        chat->addChatMessage(text, kind, sender);
    }
}

void CGameMain::addGameMessage(std::string text, engine::Color3B colour) {
    if (auto* chat = dynamic_cast<CChatLines*>(GetUI(popup::kChatBox).get())) {
        chat->addGameMessage(text, colour);
    }
}

namespace {

// The shop when it has been made; the refreshes never make one.
CShopView* madeShop(CGameMain& main) {
    // The cast gives null both when there is no popup and when the popup is not a shop view, so
    // the three refreshes below need a single test.
    return dynamic_cast<CShopView*>(main.GetUI_Ptr(popup::kShop).get());
}

}  // namespace

void CGameMain::SetShopAvatarImage() {
    if (CShopView* shop = madeShop(*this)) {
        shop->updateAvatarImage();
    }
}

void CGameMain::SetShopCash() {
    if (CShopView* shop = madeShop(*this)) {
        shop->updateCash();
    }
}

void CGameMain::SetShopMoney() {
    if (CShopView* shop = madeShop(*this)) {
        shop->UpdateMoney();
    }
}

void CGameMain::OnGUIEvent(int id, int /*unused*/, void* context) {
    engine::log("OnGUIEvent : %d", id);
    switch (id) {
        case kGuiEventEndApp:
            engine::Director::instance().end();
            break;
        case kGuiEventAcceptPresent: {
            // The mailbox passes the mail id it shows; without one there is nothing to accept.
            if (context == nullptr) {
                engine::log("OnGUIEvent: accept present without a mail id");
                break;
            }
            // The context must point to a live int32_t while this runs; the id is copied into the
            // request, and the pointer is not kept.
            SendPacket(AcceptPresentRequest{*static_cast<const int32_t*>(context)});
            SetInputEnable(false);
            break;
        }
        case kGuiEventDownloadAndEnd:
            // For an edition other than 0, 4 or 5 the page is "", and the application ends all the
            // same.
            LoadWebDownloadViewByJNI(edition::downloadPage(m_EditionId, edition::current()));
            engine::Director::instance().end();
            break;
        case kGuiEventGoChannel:
            // This merely records the request, so the popup that raised the event is not closed by
            // the switch while its button handler is still running.
            setNextScene(kSceneChannel);
            SetInputEnable(false);
            break;
        case kGuiEventGoLogin:
            // Someone already on the login screen stays there, instead of having it torn down and
            // rebuilt with whatever was typed.
            if (m_CurSceneId != kSceneLogin) {
                setNextScene(kSceneLogin);
            }
            break;
        default:
            break;
    }
}

// ---- network --------------------------------------------------------------------------------

void CGameMain::SendPacket(CPacket& packet) {
    CNetworkManager::GetInstance()->SendPacket(packet);
}

void CGameMain::SendPing() {
    CPacket packet = PingRequest{}.packet();
    CNetworkManager::GetInstance()->SendPacket(packet);
}

void CGameMain::Send_VersionCheck() {
    CPacket packet = VersionCheckRequest{}.packet();
    CNetworkManager::GetInstance()->SendPacket(packet);
}

void CGameMain::DispatchPacket(CPacket& packet) {
    engine::log("DispatchPacket! OpCode : %d", packet.opcode());
    // Lives until the function returns and so spans both the screen's handler and the global one.
    // The lookup does not create the popup manager, so the pointer handed over can be null.
    const ChatLinesBatch chatLines(GetUI_Ptr(popup::kChatBox));
    // Held here so the screen lives through its own handler even if it asks for a switch.
    if (std::shared_ptr<CUI_Base> scene = m_CurScene) {
        try {
            scene->DispatchPacket(packet);
        } catch (const CPacketException&) {
            // A screen's dispatcher drops a short message itself; this only keeps one that
            // forgot from ending the frame pump.
        }
    }
    // A separate try block, so a short read in the screen's handler does not keep the global
    // handlers from seeing the packet.
    try {
        DispatchGlobal(packet);
    } catch (const CPacketException&) {
        // A message shorter than its layout: the rest of it is dropped.
    }
}

void CGameMain::Send_LogIn() {
    // The request takes its id from m_LoginID, which the caller must have filled in first.
    SendPacket(LogonRequest{.loginId = m_LoginID});
    SetInputEnable(false);
}

void CGameMain::Send_ChangeGame(int gameKind, int channel) {
    // Remembered before the server answers; SendMakeRoom later takes the stake tables' game kind
    // and the balance to check from these two fields.
    m_GameKind = gameKind;
    m_Channel = channel;
    SendPacket(ChangeGameRequest{gameKind, channel});
    SetInputEnable(false);
}

void CGameMain::SendMakeRoom(int stakeIndex, const std::string& title, const std::string& password,
                             int maxPlayers) {
    const int32_t gameKind = m_GameKind;
    int32_t players = maxPlayers;
    // Kinds 4 and 5 get five seats whatever was asked for, while Big Two is just capped: a request
    // for 6 becomes 4 and a request for 3 stays 3. Other kinds keep the caller's number.
    if (gameKind == 4 || gameKind == 5) {
        players = 5;
    } else if (gameKind == kGameBigTwo && players > 4) {
        players = 4;
    }

    const int64_t enterMoney = getRoomEnterMoney(gameKind, stakeIndex, m_EditionId);
    const int64_t limitMoney = getRoomLimitMoney(gameKind, stakeIndex, m_EditionId);
    const int64_t stakeMoney = getRoomStakeMoney(gameKind, stakeIndex, m_EditionId);
    // Channel 0 is checked against silver, every other channel against money.
    const int64_t balance = m_Channel == 0 ? My_Infomation.silver : My_Infomation.money;

    // Both checks come before any change, so a refusal leaves m_Room and the input lock as they
    // were. Reaching the entry amount exactly is enough: with 1000 required, 1000 passes and 999
    // is refused.
    if (balance < enterMoney) {
        makeToastByJNI("Тоглоомын мөнгө хүрэлцэхгүй байна.");
        return;
    }
    // A limit of 0 means no upper bound. Otherwise the limit itself is still allowed: with 5000, a
    // balance of 5000 passes and 5001 is refused.
    if (limitMoney != 0 && balance > limitMoney) {
        makeToastByJNI("Тоглоомын мөнгө хязгаарлах \nхэмжээг тогтоох.");
        return;
    }

    // Filled in before the request leaves, so the room record already holds these values when the
    // reply is handled.
    m_Room.title = title;
    m_Room.password = password;
    m_Room.flagA = 0;
    m_Room.maxPlayers = static_cast<uint16_t>(players);
    m_Room.enterMoney = enterMoney;
    m_Room.limitMoney = limitMoney;
    m_Room.stakeMoney = stakeMoney;
    m_Room.flagB = 0;
    m_Room.flagC = 0;

    SendPacket(MakeRoomRequest{.title = title,
                               .password = password,
                               .maxPlayers = m_Room.maxPlayers,
                               .enterMoney = enterMoney,
                               .limitMoney = limitMoney,
                               .stakeIndex = stakeIndex});
    SetInputEnable(false);
}

void CGameMain::SendCheckPayLoad(const std::string& payload) {
    SendPacket(InAppPayloadCheckRequest{payload});
}

void CGameMain::SendInAppFinish(const std::string& first, const std::string& second) {
    SendPacket(InAppFinishRequest{first, second});
}

void CGameMain::SendImageFile(const std::string& path) {
    // An unreadable file uploads an empty picture, as the server expects.
    std::vector<uint8_t> picture;
    if (auto data = engine::FileUtils::instance().getDataFromFile(path)) {
        picture = std::move(*data);
    }
    // One frame carries at most 20000 payload bytes; a bigger picture is not sent at all.
    if (picture.size() > kMaxUploadPictureBytes) {
        engine::log(
            "SendImageFile: picture of %zu bytes is over the %zu a frame can carry; "
            "not sent",
            picture.size(), kMaxUploadPictureBytes);
        return;
    }
    try {
        // int32 1, int32 1, int32 n, n bytes of the picture file
        const auto length = static_cast<int32_t>(picture.size());
        SendPacket(ProfilePhotoUpload{.length = length, .picture = std::move(picture)});
    } catch (const CPacketException&) {
        engine::log("SendImageFile: picture does not fit a packet; not sent");
        return;
    }
    // int32 user id: ask for the new picture back.
    SendPacket(ProfilePhotoRequest{My_Infomation.userId});
}

void CGameMain::SendAvatarPickerDone() {
    SendPacket(AvatarPickerDone{});
}

void CGameMain::LogInFromWebDialog(const std::string& loginId, const std::string& password) {
    engine::log("Call Sned LoginInfo");
    SetInputEnable(false);
    // The same as the login form: save the login, then send the logon.
    saveLogin(loginId, password);
    engine::log("LogIn : %s", loginId.c_str());
    // Must precede Send_LogIn, which sends m_LoginID and takes no arguments.
    m_LoginID = loginId;
    m_LoginPassword = password;
    Send_LogIn();
}

// ---- input, sound, pictures -----------------------------------------------------------------

void CGameMain::SetInputEnable(bool enable) {
    engine::TouchDispatcher& touch = engine::Director::instance().touchDispatcher();
    if (enable) {
        touch.resumeEventListenersForTarget(this, true);
    } else {
        touch.pauseEventListenersForTarget(this, true);
    }
}

void CGameMain::Sound_Play(const std::string& path) {
    // Only the value 1 mutes effects; any other value plays them.
    if (m_EffectOff == 1) {
        return;
    }
    engine::Audio::instance().playEffect(path, false, 1.0f, 0.0f, 1.0f);
}

void CGameMain::pauseEffect(unsigned id) {
    engine::Audio::instance().pauseEffect(id);
}

void CGameMain::SetAvatarImage(engine::ui::ImageView* imageView, int index) {
    if (imageView == nullptr) {
        return;
    }
    char name[64];
    // The index is padded to two digits, so 7 asks for "Vedad_avatar_07.png" and 12 for
    // "Vedad_avatar_12.png".
    std::snprintf(name, sizeof name, "Common/Avatar2/Vedad_avatar_%02d.png", index);
    imageView->loadTexture(name, engine::ui::TextureResType::PLIST);
}

void CGameMain::createProfileSprite(uint32_t userId, int32_t length, const uint8_t* bytes) {
    // The length comes from the server: nothing to decode unless it names real bytes.
    if (bytes == nullptr || length <= 0) {
        return;
    }
    const bool own = userId == My_Infomation.userId;
    // Another player's picture that is still in the ring is not decoded again. The player's own
    // skips this test, so the copy requested after an upload replaces the cached one.
    if (!own && m_ProfileRing.holds(userId)) {
        return;
    }

    std::optional<engine::Image> image = engine::decodeImage(bytes, static_cast<size_t>(length));
    engine::log("createProfileSprite Image");
    // Nothing has been stored at this point, so bytes that do not decode leave an earlier picture
    // in place.
    if (!image) {
        engine::log("createProfileSprite: the picture of user %u does not decode", userId);
        return;
    }
    if (own) {
        m_ProfileRing.storeOwn(std::move(*image));
    } else {
        m_ProfileRing.store(userId, std::move(*image));
    }
}

bool CGameMain::IsNeedGameUpdate(int required) const {
    return edition::current().clientVersion >= required;
}

// ---- host callbacks -------------------------------------------------------------------------

void CGameMain::installNativeCallbacks() {
    // The reactions run on the main thread (the callbacks post them), where g_GameMain is
    // stable; they find nothing to do once the controller is gone.
    host::NativeCallbackHandlers handlers;
    // The lambdas capture nothing and look up g_GameMain when they run, so they hold no pointer to
    // this object that could outlive it.
    handlers.sendCheckPayLoad = [](const std::string& payload) {
        if (g_GameMain) {
            g_GameMain->SendCheckPayLoad(payload);
        }
    };
    handlers.sendInAppFinish = [](const std::string& first, const std::string& second) {
        if (g_GameMain) {
            g_GameMain->SendInAppFinish(first, second);
        }
    };
    handlers.sendImageFile = [](const std::string& path) {
        if (g_GameMain) {
            g_GameMain->SendImageFile(path);
        }
    };
    handlers.sendAvatarPickerDone = [] {
        if (g_GameMain) {
            g_GameMain->SendAvatarPickerDone();
        }
    };
    handlers.webDialogLogin = [](const std::string& loginId, const std::string& password) {
        if (g_GameMain) {
            g_GameMain->LogInFromWebDialog(loginId, password);
        }
    };
    // Installs all five reactions in one call; the destructor later swaps them for an empty set.
    host::setNativeCallbackHandlers(std::move(handlers));
}
