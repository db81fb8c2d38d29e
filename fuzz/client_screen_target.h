#pragma once
// What the client's dispatch targets share: the whole client, launched once per process (the
// real application against a scripted peer on loopback), with one screen built and kept for
// the process; an input's first byte picks the dialog open over it (or none, the screen
// alone), the rest is up to four server messages (uint16 opcode, uint16 length, payload), each
// dispatched into the main controller and the screen and followed by one display frame.
//
// One screen at a time: building a screen from its layouts costs milliseconds under the
// sanitizers, against tens of microseconds for a message, so a target that moved between
// screens per input spent nearly all its time building them. For the same reason a message's
// request for another screen is handled up to the request (the pending switch is dropped after
// the message): where it leads is the screen of another target. A switch a message makes at
// once (the logon's, on the login screen) is undone before the next input.
//
// The screen is built afresh every kInputsPerScreen inputs all the same: what the messages
// leave on it (rooms in the lobby, up to 2,000 pages of them) would otherwise pile up for the
// whole run, and every input lock walks the screen's whole tree (the lobby target slowed to
// 2,500 inputs a second).
//
// Dialogs, unlike screens, are built once and kept, so opening one per input costs little.
//
// The logon's answer is the one message that replaces the screen at once (with the channel
// screen), and building the target's screen again took more time than hundreds of messages.
// Only the login screen, where the server answers a logon, gets it: the login target covers
// its handling; the other targets skip it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "app/game_main.h"
#include "app/scene_ids.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "fuzz/fuzz_input.h"
#include "net/opcodes.h"
#include "tests/client_harness.h"
#include "tests/entry_messages.h"
#include "ui/popup_ids.h"

namespace fuzz {

inline constexpr int kNoDialog = -1;

// Each screen with the dialogs it opens over itself; an input's first byte is an index here.
inline constexpr int kLoginDialogs[] = {kNoDialog, popup::kLogIn, popup::kMemberJoin,
                                        popup::kExitGame};
inline constexpr int kChannelDialogs[] = {
    kNoDialog,       popup::kShop,        popup::kSafe,
    popup::kMailBox, popup::kSendPresent, popup::kDepositMoney,
    popup::kOption,  popup::kWarning,     popup::kExitGame};
inline constexpr int kLobbyDialogs[] = {
    kNoDialog,           popup::kChatBox, popup::kMakeRoom, popup::kEnterSecretRoom,
    popup::kGameInfo,    popup::kGameTip, popup::kMailBox,  popup::kSafe,
    popup::kSendPresent, popup::kOption,  popup::kExitGame};
inline constexpr int kTableDialogs[] = {kNoDialog, popup::kChatBox};

constexpr std::span<const int> dialogsOf(int scene) {
    switch (scene) {
        case kSceneLogin:
            return kLoginDialogs;
        case kSceneChannel:
            return kChannelDialogs;
        case kSceneLobby:
            return kLobbyDialogs;
        default:
            return kTableDialogs;
    }
}

// The first byte of an input for `dialog` over `scene` (0, the screen alone, when the screen
// does not open that dialog).
constexpr uint8_t dialogIndex(int scene, int dialog) {
    const std::span<const int> dialogs = dialogsOf(scene);
    for (size_t i = 0; i < dialogs.size(); ++i) {
        if (dialogs[i] == dialog) {
            return static_cast<uint8_t>(i);
        }
    }
    return 0;
}

namespace client_target {

inline void advanceOneFrame() {
    engine::Director::instance().advance(1.0f / 60.0f);
}

inline harness::ClientHarness& launchedClient() {
    static const std::unique_ptr<harness::ClientHarness> client = [] {
        auto launched = std::make_unique<harness::ClientHarness>();
        if (!launched->advanceUntilSent(OP_CS_VERSION_CHECK)) {
            std::abort();
        }
        launched->send(entry_messages::versionCheck(0));
        if (!launched->advanceUntil([&] { return launched->main().m_CurSceneId == kSceneLogin; })) {
            std::abort();
        }
        // A player with a seat, as the logon and the enter-room replies leave them; the
        // messages under test change it as they like.
        launched->main().My_Infomation.userId = 4711;
        launched->main().m_Room.seatNumber = 0;
        // The harness keeps every log line for its tests; millions of inputs would pile them
        // up. Nor are the lines written: a few each message, each a write, with nobody to read
        // them (./dev fuzz sends them to /dev/null). They are still formatted.
        engine::setLogListener(nullptr);
        engine::setLogToStandardError(false);
        return launched;
    }();
    return *client;
}

// Brings the client to `scene` with `dialog` over it, changing only what is not so already.
// A rebuild costs about as much as 50 inputs: one per thousand inputs is 5 % of the run.
inline constexpr int kInputsPerScreen = 1000;

inline void goTo(CGameMain& main, int scene, int dialog) {
    static int opened = kNoDialog;  // the dialog the last input asked for
    static int inputsOnScreen = 0;
    if (opened != dialog && opened != kNoDialog) {
        main.setVisible_UI(opened, false);
    }
    opened = dialog;
    if (main.m_CurSceneId != scene || ++inputsOnScreen >= kInputsPerScreen) {
        inputsOnScreen = 0;
        main.changeScene(scene);
        advanceOneFrame();
    }
    if (dialog != kNoDialog && !main.isVisibleUI(dialog)) {
        main.setVisible_UI(dialog, true);
    }
}

}  // namespace client_target

// The body of every client dispatch target.
inline int dispatchOnScreen(int scene, const uint8_t* data, size_t size) {
    CGameMain& main = client_target::launchedClient().main();
    FuzzInput in(data, size);
    const std::span<const int> dialogs = dialogsOf(scene);
    client_target::goTo(main, scene, dialogs[in.byte() % dialogs.size()]);
    for (int i = 0; i < 4 && !in.empty(); ++i) {
        const uint16_t opcode = in.u16();
        const std::span<const uint8_t> payload = in.view(in.u16());
        if (opcode == OP_SC_LOGON_PROOF && scene != kSceneLogin) {
            continue;
        }
        // Filled as the connection fills a received message: a buffer of the payload's size.
        CPacket packet(opcode);
        std::copy(payload.begin(), payload.end(),
                  packet.prepareReceive(static_cast<uint32_t>(payload.size())));
        main.DispatchPacket(packet);
        main.setNextScene(0);
        client_target::advanceOneFrame();
    }
    return 0;
}

}  // namespace fuzz
