#pragma once
// CGameMain: the client's one long-lived object. An engine layer, the only child of the root
// scene, and the frame reader of the connection. It owns the per-frame pump (one received
// message per frame, first to the current screen, then to itself), the screen switch, the
// popup manager and its wrappers, the logged-in player's record and the values every screen
// reads, the ping timer, the disconnect-notice queue, the input lock, sound effects and the
// cache of profile pictures. Everything here runs on the main thread except AddErrorMessage
// and the static senders, which the network thread may call.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/current_room.h"
#include "app/disconnect_notice_queue.h"
#include "app/my_infomation.h"
#include "app/present_item_info.h"
#include "app/profile_picture_ring.h"
#include "engine/core/geometry.h"
#include "engine/core/scene.h"
#include "net/packet.h"
#include "net/packet_handler.h"
#include "ui/gui_event_sink.h"
#include "ui/ui_base.h"

class CPacket;
class CUI_Manager;

namespace engine::ui {
class ImageView;
}

// Ids of the main controller's GUI events, raised by the message box's buttons.
enum GuiEventId : int32_t {
    kGuiEventNone = 0,      // the OK button's "no event"
    kGuiEventNoCancel = 1,  // the Cancel button's "no event"
    kGuiEventEndApp = 2,
    kGuiEventAcceptPresent = 3,  // context: the int32 mail id
    kGuiEventDownloadAndEnd = 4,
    kGuiEventGoChannel = 5,
    kGuiEventGoLogin = 6,
};

class CGameMain : public engine::Layer, public CPacketHandler, public CGuiEventSink {
public:
    static constexpr int kJackpotValueCount = 13;
    static constexpr float kPingInterval = 5.0f;
    // The largest picture one upload frame can carry: a 20000-byte payload less its three
    // int32 fields.
    static constexpr size_t kMaxUploadPictureBytes = 19988;
    // The key of the player's own profile picture in the texture and sprite-frame caches.
    static constexpr const char* kOwnProfileKey = ProfilePictureRing::kOwnKey;

    CGameMain();
    ~CGameMain() override;

    // An engine scene holding a new, initialised main controller as its only child.
    static std::shared_ptr<engine::Scene> createScene();

    const char* typeName() const override { return "CGameMain"; }
    bool init() override;
    void update(float dt) override;

    // ---- connection ---------------------------------------------------------------------
    // Connect callback (network thread): sends the version check.
    static void ConnectSuccess();
    // Opens the connection to the edition's server (resolving blocks the main thread).
    void ConnectServer();
    // Wires the connection manager to this controller: connect callback and failure codes.
    void attachNetwork();
    // A replay runs without a server: ConnectServer then opens nothing, and what the client
    // sends goes nowhere (the connection manager drops frames while it is closed).
    void setOffline(bool offline) { m_Offline = offline; }
    // Told every disconnect notice taken from the queue (a session recording keeps them). A
    // source, when set, is asked instead of the queue (a replay hands them from its file).
    void setNoticeTap(std::function<void(int32_t code)> tap) { m_NoticeTap = std::move(tap); }
    void setNoticeSource(std::function<std::optional<int32_t>()> source) {
        m_NoticeSource = std::move(source);
    }

    // ---- scenes -------------------------------------------------------------------------
    // Switches now: only the launch uses this; everyone else asks with setNextScene.
    void changeScene(int id);
    // The switch happens at the start of the next update; the last request of a frame wins.
    void setNextScene(int id) { m_PendingSceneId = id; }
    void Load_GameRoom() { setNextScene(10); }
    CUI_Base* GetCurrentScene() const override { return m_CurScene.get(); }

    // ---- popups -------------------------------------------------------------------------
    // The popup manager is made once, by initUI_Manager (the loading screen calls it) or by
    // the first wrapper that needs a popup, so that an early notice still shows.
    void initUI_Manager();
    CUI_Manager* GetUI_Manager() const { return m_UIManager.get(); }
    std::shared_ptr<engine::Node> GetUI(int id);
    std::shared_ptr<engine::Node> GetUI_Ptr(int index);
    bool isVisibleUI(int id);
    void setVisible_UI(int id, bool visible);
    void GameMessageBox(std::string text, unsigned type, int32_t okId, int32_t cancelId,
                        void* context);
    void CloseUI_All();

    // A message box whose OK ends the application.
    void disconnectDialog(std::string text);
    // The present dialog's recipient check: 0 the name is in use, else it is free.
    void resultCheckNick_Present(char result);
    void addChatMessage(std::string text, uint8_t kind, std::string* sender);
    void addGameMessage(std::string text, engine::Color3B colour);
    void SetShopAvatarImage();
    void SetShopCash();
    void SetShopMoney();

    // GUI event of a message-box button: the id, an ignored second value, the box's context.
    void OnGUIEvent(int id, int unused, void* context) override;

    // ---- network ------------------------------------------------------------------------
    void SendPacket(CPacket& packet);
    // Any message of the message layer (net/messages/).
    template <class Message>
    requires requires { Message::kOpcode; }
    void SendPacket(const Message& message) {
        CPacket packet = message.packet();
        SendPacket(packet);
    }
    static void SendPing();
    // Any thread.
    void AddErrorMessage(int code) { m_DisconnectQueue->push(code); }
    void DispatchPacket(CPacket& packet) override;

    static void Send_VersionCheck();
    void Send_LogIn();
    void Send_ChangeGame(int gameKind, int channel);
    void SendMakeRoom(int stakeIndex, const std::string& title, const std::string& password,
                      int maxPlayers);
    void SendCheckPayLoad(const std::string& payload);
    void SendInAppFinish(const std::string& first, const std::string& second);
    // Uploads the picture file at `path` as the player's photo, then asks for it back.
    void SendImageFile(const std::string& path);
    void SendAvatarPickerDone();
    // The host's web login dialog returned credentials: save them (the password in protected
    // storage), disable input and log on with them.
    void LogInFromWebDialog(const std::string& loginId, const std::string& password);

    // ---- input, sound, pictures ---------------------------------------------------------
    // Pauses (false) or resumes (true) every touch listener of this controller and, recursively,
    // of every screen and popup below it.
    void SetInputEnable(bool enable) override;
    void Sound_Play(const std::string& path);
    void pauseEffect(unsigned id);
    void SetAvatarImage(engine::ui::ImageView* imageView, int index);
    // Turns received picture bytes into a cached picture: the player's own under
    // "UserProfileImage", other players' under their id in a ring of 50 slots.
    void createProfileSprite(uint32_t userId, int32_t length, const uint8_t* bytes);
    // Whether the edition's client version is at least `required`.
    bool IsNeedGameUpdate(int required) const;

    // ---- state --------------------------------------------------------------------------
    // Fields in the order the rest of the client knows them; see the project notes for who
    // writes each.
    _MY_INFOMATION My_Infomation;

    CurrentRoom m_Room;

    int32_t m_EditionId;  // the build's edition
    int32_t m_GameKind = 6;
    int32_t m_Channel = 0;  // 0, 1 cash channels; 2 sit-and-go; 3 multi-table tournament
    std::array<int64_t, kJackpotValueCount> m_GameValues{};  // per-game jackpot values
    std::vector<PRESENT_ITEM_INFO> m_MailList;
    int32_t m_VoiceChoice = 0;  // 0 man, 1 woman
    int32_t m_MusicOff = 0;
    int32_t m_EffectOff = 0;  // 1 silences Sound_Play
    // 0 unused; 1 reduced menu; 2 first entry of the channel screen; 3 of the lobby; 4-7 first
    // visit of the lobby per game kind (Hold'em, Big Two, Baccarat, Blackjack).
    std::array<uint8_t, 8> m_Flags{0, 0, 1, 1, 1, 1, 1, 1};
    int64_t m_FreeRefillLimit = 0;
    std::array<std::string, 3> m_LinkTexts;
    int32_t m_RoomPasswordRestriction = 0;  // 1: no password when making a room
    uint8_t m_LoggedIn = 0;                 // set by a successful logon, never cleared
    float m_PingCountdown = 0;

    int32_t m_PrevSceneId = 0;
    int32_t m_PendingSceneId = 0;          // 0: none
    int32_t m_CurSceneId = 0;              // 0: none yet
    std::shared_ptr<CUI_Base> m_CurScene;  // also held by this layer's child list
    std::shared_ptr<CUI_Manager> m_UIManager;

    std::string m_LoginID;
    std::string m_LoginPassword;  // secret: never logged, never stored here beyond the session

    std::string m_MainURL;
    // Set by a dialog before it asks the server to check a name; called with the result.
    std::function<void(uint8_t)> m_CheckResultCallback;

    // Other players' pictures in 50 cache slots, and the player's own.
    ProfilePictureRing m_ProfileRing;

private:
    // One row of the global route table: the opcode and the handler that reads its message.
    struct GlobalRoute {
        uint16_t opcode;
        void (CGameMain::*handler)(CPacket&);
    };
    static std::span<const GlobalRoute> globalRoutes();

    // The global messages (logon, account, economy), after the current screen saw the packet.
    void DispatchGlobal(CPacket& packet);

    // A box with one OK button (type 0, Cancel id 1, no context).
    void showNotice(const std::string& text, int32_t okId);

    // Logon and account messages (app/logon_messages.cpp).
    void On_LogonChallenge(CPacket& packet);
    void On_LogonProof(CPacket& packet);
    void On_LogonSuccess(bool enterGame);
    void sendPostLogonRequests();
    void On_KickNotice(CPacket& packet);
    void On_ChangeGame(CPacket& packet);
    void On_EnterGame(CPacket& packet);
    void answerGameReply(uint8_t result, int32_t closedRoomsOkId);
    void On_ExtraInfo(CPacket& packet);
    void On_Chat(CPacket& packet);
    void On_Unnamed60(CPacket& packet);
    void On_InputEnable(CPacket& packet);

    // Room replies that take the player to a table (app/room_messages.cpp).
    void On_MakeRoom(CPacket& packet);
    void On_JoinRoom(CPacket& packet);
    void On_MoveRoom(CPacket& packet);
    void switchToTable();

    // Economy messages (app/economy_messages.cpp).
    void On_MailList(CPacket& packet);
    void On_AcceptPresent(CPacket& packet);
    void On_SendPresent(CPacket& packet);
    void On_NameCheck(CPacket& packet);
    void On_InAppKey(CPacket& packet);
    void On_InAppBuy(CPacket& packet);
    void On_InAppPayloadCheck(CPacket& packet);
    void On_BuyResult(CPacket& packet);
    void On_ExchangeResult(CPacket& packet);
    void On_MemberJoin(CPacket& packet);
    void On_DepositRequest(CPacket& packet);
    void On_JackpotTable(CPacket& packet);
    // The mail badge of the channel screen or the lobby, whichever is current.
    void refreshMailBadge();
    void closeCurrentScreenPopup();
    void pumpPing(float dt);
    void pumpPremiumClock(float dt);
    void showOneDisconnectNotice();
    void installNativeCallbacks();

    // Shared with the network thread's failure sink, which may outlive this object.
    std::shared_ptr<DisconnectNoticeQueue> m_DisconnectQueue;
    bool m_Offline = false;
    std::function<void(int32_t)> m_NoticeTap;
    std::function<std::optional<int32_t>()> m_NoticeSource;
};

// The main controller; set by its constructor. The root scene owns the object.
extern CGameMain* g_GameMain;
