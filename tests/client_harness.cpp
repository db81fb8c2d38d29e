/*
 * Runs a real client inside one process against a scripted peer on loopback, so that a test can
 * drive it frame by frame and look at what it showed, sent, logged and stored. Construction resets
 * the process-wide singletons, prepares the user directory, settings and endpoint, and only then
 * launches the app; destruction takes it apart with the network first. Control then goes through
 * step(), which answers new requests, moves the director on by one frame and answers again. The
 * tap, type and query methods act on the running scene or on a popup as the last frame left it.
 */
#include "tests/client_harness.h"

#include <filesystem>
#include <sstream>
#include <thread>

#include "app/edition.h"
#include "app/game_main.h"
#include "app/scene_factory.h"
#include "app/startup/game_app.h"
#include "app/startup/screen_registry.h"
#include "engine/base/log.h"
#include "engine/base/main_queue.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch.h"
#include "engine/input/touch_testing.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/secure_store.h"
#include "engine/platform/user_settings.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/widgets/message_box.h"
#include "engine/widgets/text.h"
#include "net/dropped_message_log.h"
#include "net/edition_settings.h"
#include "net/logon_proof.h"
#include "net/messages/logon_messages.h"
#include "net/network_manager.h"
#include "net/opcodes.h"
#include "tests/harness/frame_pump.h"
#include "ui/popup_factory.h"
#include "ui/popup_ids.h"

namespace harness {

namespace {

// Client time moves by this fixed amount per step, whatever the real time taken: 60 steps make one
// second for animations and timers run by the director.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// Between frames the network thread and the texture loader get a moment of their own.
constexpr std::chrono::microseconds kPauseBetweenFrames{500};

}  // namespace

// The order matters: the reset clears what the later lines set up, the saved login must be in
// place before the launch reads it, and the peer must exist before configureEdition() asks for its
// port.
ClientHarness::ClientHarness(ClientOptions options) : dismissNotices_(options.dismissNotices) {
    // The listener runs with logMutex_ held, and so does the function in alsoTell_. That function
    // must not call logLines() or alsoTellLogLines(), which take the same non-recursive mutex and
    // would deadlock.
    engine::setLogListener([this](std::string_view line) {
        std::lock_guard<std::mutex> lock(logMutex_);
        logLines_.emplace_back(line);
        if (alsoTell_) {
            alsoTell_(line);
        }
    });
    resetSingletons();

    engine::FileUtils::instance().setWritablePathForTesting(userDir_.path());
    if (options.resourceRoots) {
        engine::FileUtils::instance().setResourceRoots(*options.resourceRoots);
    }
    // Protected storage: the file backend, opted into for the test, in the temporary user dir.
    engine::SecureStore::instance().setBackendForTesting(engine::SecureBackend::File);
    // Comes after the writable path and the file backend are chosen, so that the id and the
    // password land in this test's own directory.
    seedSavedLogin(options);

    peer_ = std::make_unique<ScriptedPeer>(scramblerKeyForEdition(options.edition));
    configureEdition(options.edition, options.serverPort);
    host_.install();

    // The reset above emptied the scene and popup tables, so they are filled again before the app
    // launches.
    registerBuiltinScenes();
    registerBuiltinPopups();
    CGameApp::Options appOptions;
    appOptions.headless = true;
    app_ = std::make_unique<CGameApp>(appOptions);
    app_->applicationDidFinishLaunching();
    if (g_GameMain != nullptr) {
        g_GameMain->m_EditionId = options.edition;
    }
}

// Statics outlive the harness, so they are reset here as well as in the constructor, and the next
// test in the process does not inherit them. The log listener goes last: it captures this harness,
// and lines logged during the teardown are still collected.
ClientHarness::~ClientHarness() {
    // The network thread first, so nothing arrives while the client is taken apart.
    CNetworkManager::Release();
    engine::TextureCache::instance().resetForTesting();
    engine::MainQueue::instance().clear();
    engine::Director::instance().resetForTesting();
    app_.reset();
    peer_.reset();
    host_.uninstall();
    resetSingletons();
    engine::setLogListener(nullptr);
}

// Runs at both ends of a harness's life, so it has to work with no app launched as well as after
// one. The network manager is released first, before the director and the main queue are emptied.
void ClientHarness::resetSingletons() {
    CNetworkManager::Release();
    dropped_message_log::setLimit(std::nullopt);
    engine::TextureCache::instance().resetForTesting();
    engine::Director::instance().resetForTesting();
    engine::MainQueue::instance().clear();
    engine::SpriteFrameCache::instance().resetForTesting();
    engine::Audio::instance().clearForTesting();
    engine::clearShownMessageBoxes();
    engine::FileUtils::instance().resetForTesting();
    engine::UserSettings::instance().reloadForTesting();
    engine::SecureStore::instance().resetForTesting();
    clearScenesForTesting();
    clearPopupsForTesting();
}

// Reads the same file and edition as configureEdition(), so the peer is built with the scrambler
// the client will find in its settings. It is a step of its own because the peer is needed before
// the settings are completed.
ScramblerKey ClientHarness::scramblerKeyForEdition(int edition) {
    const std::string file = std::string(PELORA_RESOURCE_DIR) + "/editions.json";
    std::optional<EditionSettings> settings = loadEditionSettings(file, edition);
    return settings ? settings->scrambler : ScramblerKey{0, 0, 0};
}

// Needs peer_ even when a server port is given, since the argument of value_or() is evaluated
// either way. An edition that cannot be loaded gets default settings with only its number filled
// in, and then the loopback endpoint like the others.
void ClientHarness::configureEdition(int edition, std::optional<uint16_t> serverPort) {
    const std::string file = std::string(PELORA_RESOURCE_DIR) + "/editions.json";
    std::optional<EditionSettings> settings = loadEditionSettings(file, edition);
    if (!settings) {
        settings = EditionSettings{};
        settings->edition = edition;
    }
    // The endpoint override: this process's peer (or a real server) on loopback.
    const uint16_t port = serverPort.value_or(peer_->port());
    settings->host = "127.0.0.1";
    settings->port = std::to_string(port);
    edition::setCurrent(*settings);

    // Nothing is looked up by name: the only endpoint is the one on loopback.
    const CNetworkManager::Endpoint endpoint(boost::asio::ip::address_v4::loopback(), port);
    // The endpoint is captured by value because the resolver is called long after this method has
    // returned. Both of its arguments are ignored.
    CNetworkManager::GetInstance()->setResolverForTesting(
        [endpoint](const std::string&, const std::string&) {
            return std::vector<CNetworkManager::Endpoint>{endpoint};
        });
}

// The id goes to the user settings and the password to the secure store. The id is flushed before
// the reload at the end, which reads the settings afresh and would otherwise miss it. An option
// left unset writes nothing.
void ClientHarness::seedSavedLogin(const ClientOptions& options) {
    engine::UserSettings& settings = engine::UserSettings::instance();
    if (options.savedId) {
        settings.setStringForKey("PeloraUserID", *options.savedId);
        settings.flush();
    }
    if (options.savedPassword) {
        engine::SecureStore::instance().store("PeloraUserPWD", *options.savedPassword);
    }
    // The client reads them back as a new launch would.
    settings.reloadForTesting();
}

// Valid only once the launch has created g_GameMain; unlike popup() and describe(), this does not
// check for null.
CGameMain& ClientHarness::main() const {
    return *g_GameMain;
}

// ---- frames -------------------------------------------------------------------------------------

void ClientHarness::step() {
    // Answering before the frame lets replies to earlier requests set out ahead of it; answering
    // after it picks up what the frame itself sent, if it has already reached the peer.
    answerNewRequests();
    engine::Director::instance().advance(kFrameSeconds);
    answerNewRequests();
    if (dismissNotices_) {
        closeShownNotices();
    }
}

void ClientHarness::closeShownNotices() {
    constexpr std::pair<int, std::string_view> kNoticeCloseButtons[] = {
        // Top first: the notice page opens over the warning.
        {popup::kWebView, "cover/close"},
        {popup::kWarning, "bg/close"},
        {popup::kGameTip, "bg/close"},
    };
    // Each notice is looked up when its turn comes, so one that an earlier tap has closed is
    // passed over. Several can be closed in one step.
    for (const auto& [id, closeButton] : kNoticeCloseButtons) {
        std::shared_ptr<engine::Node> notice = popup(id);
        if (notice && notice->isVisible()) {
            tap(*notice, closeButton);
        }
    }
}

void ClientHarness::advance(int frames) {
    for (int i = 0; i < frames; ++i) {
        step();
        std::this_thread::sleep_for(kPauseBetweenFrames);
    }
    // Requests may reach the peer during the last pause, after the last step has looked; this
    // answers them before the test goes on.
    answerNewRequests();
}

bool ClientHarness::advanceUntil(const std::function<bool()>& done, int maxFrames) {
    return pumpUntil([this] { step(); }, done, maxFrames, kPauseBetweenFrames);
}

// Counts attempts from the client's log, whereas sent() lists what reached the peer, so the two
// can differ. The whole line must match: asking for opcode 12 does not count a line for 120.
size_t ClientHarness::sendAttempts(uint16_t opcode) const {
    const std::string line = "SendPacket : " + std::to_string(opcode);
    size_t count = 0;
    for (const std::string& logged : logLines()) {
        count += logged == line ? 1 : 0;
    }
    return count;
}

bool ClientHarness::advanceUntilSent(uint16_t opcode, size_t count, int maxFrames) {
    return advanceUntil([&] { return sentCount(opcode) >= count; }, maxFrames);
}

// ---- the peer -----------------------------------------------------------------------------------

void ClientHarness::respondTo(uint16_t opcode, Responder responder) {
    // A second responder for the same opcode replaces the first. Requests already passed over are
    // not answered in retrospect.
    responders_[opcode] = std::move(responder);
}

void ClientHarness::stopResponding(uint16_t opcode) {
    responders_.erase(opcode);
}

// received() gives the packets so far, and requestsSeen_ is the index of the first one not yet
// handled. With 3 received and requestsSeen_ at 1, packets 1 and 2 are handled and it ends at 3. A
// request with no responder is counted as seen too.
void ClientHarness::answerNewRequests() {
    const std::vector<CPacket> requests = peer_->received();
    for (; requestsSeen_ < requests.size(); ++requestsSeen_) {
        const CPacket& request = requests[requestsSeen_];
        auto found = responders_.find(request.opcode());
        if (found == responders_.end()) {
            continue;
        }
        // A copy, so that a responder may call respondTo() or stopResponding() for its own opcode
        // without destroying the function being run.
        Responder responder = found->second;
        try {
            // The responder builds its full list before the first send, so one that throws on a
            // short request sends no reply, and the loop goes on with the next request.
            for (const CPacket& reply : responder(request)) {
                peer_->send(reply);
            }
        } catch (const CPacketException&) {
            engine::log("ScriptedPeer: request %d shorter than expected", request.opcode());
        }
    }
}

std::vector<CPacket> ClientHarness::sent(uint16_t opcode) const {
    std::vector<CPacket> matching;
    for (const CPacket& packet : peer_->received()) {
        if (packet.opcode() == opcode) {
            matching.push_back(packet);
        }
    }
    return matching;
}

// ---- the screen ---------------------------------------------------------------------------------

std::shared_ptr<engine::Node> ClientHarness::find(std::string_view path) const {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    return scene ? scene->findByPath(path) : nullptr;
}

std::shared_ptr<engine::Node> ClientHarness::popup(int id) const {
    return g_GameMain ? g_GameMain->GetUI_Ptr(id) : nullptr;
}

bool ClientHarness::tap(std::string_view path) {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    return scene && tap(*scene, path);
}

bool ClientHarness::tap(const engine::Node& under, std::string_view path) {
    return engine::testing::tap(under, path);
}

bool ClientHarness::tapInPopup(int id, std::string_view path) {
    std::shared_ptr<engine::Node> dialog = popup(id);
    return dialog && tap(*dialog, path);
}

bool ClientHarness::typeInPopup(int id, std::string_view path, std::string_view text) {
    std::shared_ptr<engine::Node> dialog = popup(id);
    return dialog && type(*dialog, path, text);
}

bool ClientHarness::type(std::string_view path, std::string_view text) {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    return scene && type(*scene, path, text);
}

bool ClientHarness::type(const engine::Node& under, std::string_view path, std::string_view text) {
    return engine::testing::type(under, path, text);
}

std::string ClientHarness::screenDump() const {
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    return scene ? engine::testing::screenDump(*scene) : std::string("(no running scene)\n");
}

// ---- what the client showed ---------------------------------------------------------------------

std::optional<std::string> ClientHarness::messageBox() const {
    // No value means that the box is absent, hidden or without its text widget; a visible box with
    // no text gives an empty string instead.
    std::shared_ptr<engine::Node> box = popup(popup::kMessageBox);
    if (!box || !box->isVisible()) {
        return std::nullopt;
    }
    auto text = box->findAs<engine::ui::Text>("message");
    return text ? std::optional<std::string>(text->getString()) : std::nullopt;
}

std::vector<engine::AudioCall> ClientHarness::audioCalls() const {
    return engine::Audio::instance().calls();
}

std::vector<std::string> ClientHarness::logLines() const {
    std::lock_guard<std::mutex> lock(logMutex_);
    return logLines_;
}

void ClientHarness::alsoTellLogLines(std::function<void(std::string_view line)> listener) {
    std::lock_guard<std::mutex> lock(logMutex_);
    alsoTell_ = std::move(listener);
}

// Searches the log, the host calls, the files under the user directory and the screen, and returns
// one entry per hit, so a host call with two matching arguments is listed twice. Files under
// "secrets" are left out, as that is where the value is meant to be stored.
std::vector<std::string> ClientHarness::whereInTheClear(const std::string& secret) const {
    std::vector<std::string> places;
    for (const std::string& line : logLines()) {
        if (line.find(secret) != std::string::npos) {
            places.push_back("log: " + line);
        }
    }
    for (const host::HostCallRecord& call : hostCalls()) {
        for (const std::string& arg : call.args) {
            if (arg.find(secret) != std::string::npos) {
                places.push_back("host call " + call.method);
            }
        }
    }
    namespace fs = std::filesystem;
    const fs::path secrets = fs::path(userDir()) / "secrets";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(userDir())) {
        const fs::path& path = entry.path();
        // A path outside "secrets" becomes relative through its parent: "a.json" beside it gives
        // "../a.json", which starts with "..", while "secrets/b" gives "b". rfind with position 0
        // tests the start only.
        const bool inSecrets = path.lexically_relative(secrets).native().rfind("..", 0) != 0;
        if (entry.is_regular_file() && !inSecrets &&
            engine::TestTempDir::read(path.string()).find(secret) != std::string::npos) {
            places.push_back("file " + path.string());
        }
    }
    if (screenDump().find(secret) != std::string::npos) {
        places.push_back("screen");
    }
    return places;
}

std::string ClientHarness::describe() const {
    std::ostringstream out;
    out << "--- screen ---\n" << screenDump();
    out << "--- toasts ---\n";
    for (const std::string& toast : toasts()) {
        out << toast << '\n';
    }
    if (std::optional<std::string> box = messageBox()) {
        out << "--- message box ---\n" << *box << '\n';
    }
    out << "--- sent ---\n";
    for (const CPacket& packet : sent()) {
        out << packet.opcode() << ' ';
    }
    out << '\n';
    if (g_GameMain != nullptr) {
        out << "current scene " << g_GameMain->m_CurSceneId << '\n';
    }
    return out.str();
}

// ---- resources ----------------------------------------------------------------------------------

ResourcesWithout::ResourcesWithout(const std::string& name) {
    namespace fs = std::filesystem;
    fs::copy(PELORA_RESOURCE_DIR, sources_.path(), fs::copy_options::recursive);
    fs::copy(PELORA_GENERATED_RESOURCE_DIR, art_.path(), fs::copy_options::recursive);
    // The file may come from either tree: remove() returns false for a path that does not exist,
    // without throwing. Only the copies are touched.
    fs::remove(fs::path(sources_.path()) / name);
    fs::remove(fs::path(art_.path()) / name);
}

// ---- the scripted logon -------------------------------------------------------------------------

void serveLogon(ClientHarness& client, const ScriptedAccount& account) {
    // Plays both halves of the logon: a challenge first, then a verdict on the proof made from it.
    // The account is captured by value because the responders stay registered after this call.
    client.respondTo(OP_CS_LOGON, [account](const CPacket&) {
        LogonChallengeReply challenge{.result = 0};
        std::copy(account.challenge.begin(), account.challenge.end(), challenge.challenge.begin());
        return std::vector<CPacket>{challenge.packet()};
    });
    client.respondTo(OP_CS_LOGON_PROOF, [account](const CPacket& request) {
        // The request is const and reading needs a packet it can change, hence the copy.
        CPacket copy = request;
        const std::optional<LogonProofRequest> proof = LogonProofRequest::read(copy);
        // A proof that cannot be read counts as a mismatch. The reply then has result 1 instead of
        // 0, but still carries the nickname, money and user id.
        const bool matches =
            proof &&
            proof->proof == computeLogonProof(account.challenge, account.id, account.password);
        const LogonReply reply{.result = static_cast<uint8_t>(matches ? 0 : 1),
                               .nickname = account.nickname,
                               .money = account.money,
                               .userId = account.userId};
        return std::vector<CPacket>{reply.packet()};
    });
}

}  // namespace harness
