#pragma once
// ClientHarness: the whole client in one process, for end-to-end tests. It launches the real
// application (CGameApp: headless director, the main controller, the loading screen) with an
// edition and a temporary user directory, connects the real connection manager over loopback to
// a ScriptedPeer, and drives the client frame by frame. Tests tap and type by widget path
// through the real touch dispatcher and read what the client showed (toasts, the message box,
// sounds, a screen dump) and what it sent (the peer's received frames).
//
// Every singleton the client touches is reset when the harness starts and again when it goes,
// so tests do not see each other. One harness at a time.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/platform/test_temp_dir.h"
#include "host/desktop_host.h"
#include "net/packet.h"
#include "tests/harness/scripted_peer.h"

class CGameApp;
class CGameMain;

namespace engine {
class Node;
}

namespace harness {

struct ClientOptions {
    int edition = 4;
    // A login saved by an earlier run: the ID in the stored settings, the password in protected
    // storage (the file backend in the temporary user directory).
    std::optional<std::string> savedId;
    std::optional<std::string> savedPassword;
    // Where resources come from, when not the usual roots (the source tree's resources/ and
    // the generated placeholder art).
    std::optional<std::vector<std::string>> resourceRoots;
    // Connect to a real server on 127.0.0.1 at this port instead of the scripted peer (which
    // then sees nothing).
    std::optional<uint16_t> serverPort;
    // The player closes the notices a screen opens on its first visit (the warning and the
    // notice page on the channel screen, the tips in the lobby) as soon as they show, so that
    // tests of the screens below meet the screens. Tests of those notices turn it off.
    bool dismissNotices = true;
};

class ClientHarness {
public:
    // The peer answers a request with any number of messages (sent in order).
    using Responder = std::function<std::vector<CPacket>(const CPacket& request)>;

    static constexpr int kDefaultMaxFrames = 3000;

    explicit ClientHarness(ClientOptions options = {});
    ~ClientHarness();
    ClientHarness(const ClientHarness&) = delete;
    ClientHarness& operator=(const ClientHarness&) = delete;

    ScriptedPeer& peer() { return *peer_; }
    CGameMain& main() const;
    const std::string& userDir() const { return userDir_.path(); }

    // ---- frames ---------------------------------------------------------------------------
    // Runs frames (1/60 s each) with a short pause between them for the network and the
    // texture loader; the peer's responders answer between frames.
    void advance(int frames = 1);
    // Runs frames until `done` holds; false when it still fails after maxFrames.
    bool advanceUntil(const std::function<bool()>& done, int maxFrames = kDefaultMaxFrames);

    // ---- the peer -------------------------------------------------------------------------
    // From now on, every request with this opcode is answered by the responder (replaces an
    // earlier one for the same opcode).
    void respondTo(uint16_t opcode, Responder responder);
    void stopResponding(uint16_t opcode);
    // Sends a message from the peer now.
    void send(const CPacket& packet) { peer_->send(packet); }
    // The frames the client sent, unscrambled, in order.
    std::vector<CPacket> sent() const { return peer_->received(); }
    std::vector<CPacket> sent(uint16_t opcode) const;
    size_t sentCount(uint16_t opcode) const { return sent(opcode).size(); }
    // How many messages with this opcode the client has handed to its connection so far, read
    // from its "SendPacket : %d" log lines. Unlike sentCount it needs no wait for the peer, so
    // it proves that nothing was sent.
    size_t sendAttempts(uint16_t opcode) const;
    // Runs frames until the client has sent `count` messages with this opcode in all.
    bool advanceUntilSent(uint16_t opcode, size_t count = 1, int maxFrames = kDefaultMaxFrames);

    // ---- the screen -----------------------------------------------------------------------
    // The node at `path` below the running scene (nearest match first).
    std::shared_ptr<engine::Node> find(std::string_view path) const;
    // A popup by id when it has been created; never creates one.
    std::shared_ptr<engine::Node> popup(int id) const;
    // Taps through the real dispatcher; false when the widget is missing, hidden, covered or
    // its input is paused.
    bool tap(std::string_view path);
    bool tap(const engine::Node& under, std::string_view path);
    // The same inside popup `id`; false when that popup was never created.
    bool tapInPopup(int id, std::string_view path);
    // Taps a text field and types into it.
    bool type(std::string_view path, std::string_view text);
    bool type(const engine::Node& under, std::string_view path, std::string_view text);
    bool typeInPopup(int id, std::string_view path, std::string_view text);
    // The visible named nodes with their texts, one per line (password fields masked).
    std::string screenDump() const;

    // ---- what the client showed -----------------------------------------------------------
    std::vector<std::string> toasts() const { return host_.toasts(); }
    std::vector<host::HostCallRecord> hostCalls() const { return host_.calls(); }
    // The desktop host itself, for a test that gives it a sandbox store.
    host::DesktopHost& host() { return host_; }
    // The message box's text while it is shown.
    std::optional<std::string> messageBox() const;
    std::vector<engine::AudioCall> audioCalls() const;
    // Every log line since the harness started.
    std::vector<std::string> logLines() const;
    // Also tells `listener` every log line from now on (null: nobody else); an automation
    // script's waits listen this way.
    void alsoTellLogLines(std::function<void(std::string_view line)> listener);

    // Where `secret` shows in the clear: log lines, host calls, files in the user directory
    // (protected storage's own files aside) and the screen. Empty when nowhere.
    std::vector<std::string> whereInTheClear(const std::string& secret) const;

    // Everything a test may want in a failure message: the screen, toasts, the box, the
    // opcodes sent.
    std::string describe() const;

private:
    static void resetSingletons();
    static ScramblerKey scramblerKeyForEdition(int edition);
    void seedSavedLogin(const ClientOptions& options);
    void configureEdition(int edition, std::optional<uint16_t> serverPort);
    void answerNewRequests();
    // One frame, with the peer's answers around it and the notices closed when asked.
    void step();
    void closeShownNotices();

    engine::TestTempDir userDir_;
    std::unique_ptr<ScriptedPeer> peer_;
    host::DesktopHost host_;
    std::unique_ptr<CGameApp> app_;

    std::map<uint16_t, Responder> responders_;
    size_t requestsSeen_ = 0;
    bool dismissNotices_ = true;

    mutable std::mutex logMutex_;
    std::vector<std::string> logLines_;
    std::function<void(std::string_view line)> alsoTell_;
};

// Copies of both resource roots (the source tree's resources/ and the generated art) without
// one file, so that the client finds everything but that file.
class ResourcesWithout {
public:
    explicit ResourcesWithout(const std::string& name);
    std::vector<std::string> roots() const { return {sources_.path(), art_.path()}; }

private:
    engine::TestTempDir sources_;
    engine::TestTempDir art_;
};

// The logon as a real server runs it: a challenge for the ID it knows, then a check of the
// proof with the peer's own SHA-1 over the exact bytes; a match succeeds (result 0), anything
// else fails with result 1. The account's fields come back in the success reply.
struct ScriptedAccount {
    std::string id;
    std::string password;
    std::array<uint8_t, 4> challenge{0x04, 0x03, 0x02, 0x01};
    std::string nickname = "tester";
    int64_t money = 250000;
    uint32_t userId = 4711;
};
void serveLogon(ClientHarness& client, const ScriptedAccount& account);

}  // namespace harness
