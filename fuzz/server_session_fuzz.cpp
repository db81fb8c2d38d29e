// The server's session decoder and the services behind its routes. One real server (a SQLite
// file in a temp directory, one account) runs on its own thread for the life of the process,
// with two loopback connections: one that has only connected and one logged on. The first
// byte of an input picks the connection; the rest is up to four messages (uint16 opcode,
// uint16 length, payload) framed and sent, then a version check whose answer proves that the
// server has handled everything before it. A connection the server closed (a malformed
// message, a logon that ended) is opened again for the next input.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_temp_dir.h"
#include "net/frame.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "server/account_admin.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/game_server.h"
#include "server/store/account_store.h"
#include "server/testing/loopback_client.h"

namespace {

using namespace pelora::server;
using pelora::server::testing::LoopbackClient;

constexpr ScramblerKey kKey{0x1234, 0x0101, 0x4321};
constexpr const char* kLoginId = "fuzzer01";
constexpr const char* kPassword = "fuzz-pass-1";

class RunningServer {
public:
    RunningServer() {
        ServerConfig config;
        config.port = 0;
        config.databasePath = fuzz::processTempDir() / "accounts.db";
        config.requiredClientVersion = 36;
        config.scrambler = kKey;
        config.inAppPublicKey = "fuzz-public-key";
        {
            auto store = AccountStore::open(config.databasePath);
            if (!addOperatorAccount(*store, kLoginId, "fuzznick", kPassword).empty()) {
                std::abort();
            }
        }
        // Seeded challenges: an input replays the same way every time.
        server_ = std::make_unique<GameServer>(config, AccountStore::open(config.databasePath),
                                               systemClock(), random_);
        thread_ = std::thread([this] { server_->run(); });
    }
    ~RunningServer() {
        connections_[0].reset();
        connections_[1].reset();
        server_->stop();
        thread_.join();
    }

    // The connection of this kind, opened (and logged on) again when the server closed it.
    LoopbackClient& connection(int kind) {
        std::unique_ptr<LoopbackClient>& slot = connections_[kind];
        if (!slot) {
            slot = connect();
            if (kind == 1) {
                const auto reply = slot->logon(kLoginId, kPassword);
                if (!reply || reply->opcode() != OP_SC_LOGON_PROOF) {
                    std::abort();
                }
            }
        }
        return *slot;
    }

    // A blocking connect can be interrupted by the fuzzer's own timer signal: try again.
    std::unique_ptr<LoopbackClient> connect() {
        for (int attempt = 0;; ++attempt) {
            try {
                return std::make_unique<LoopbackClient>(server_->port(), kKey);
            } catch (const boost::system::system_error&) {
                if (attempt == 5) {
                    throw;
                }
            }
        }
    }

    // Reads up to the answer to the version check that ended the input; false when the server
    // closed the connection first (the next input opens it again).
    bool sync(int kind) {
        LoopbackClient& client = *connections_[kind];
        while (const auto packet = client.receive(std::chrono::seconds(5))) {
            if (packet->opcode() == OP_SC_VERSION_CHECK) {
                return true;
            }
        }
        connections_[kind].reset();
        return false;
    }

private:
    SeededRandomSource random_{18};
    std::unique_ptr<GameServer> server_;
    std::thread thread_;
    std::unique_ptr<LoopbackClient> connections_[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RunningServer server;
    fuzz::FuzzInput in(data, size);
    const int kind = in.byte() & 1;
    LoopbackClient& client = server.connection(kind);
    std::vector<uint8_t> frames;
    for (int i = 0; i < 4 && !in.empty(); ++i) {
        CPacket packet(in.u16());
        const std::vector<uint8_t> payload = in.bytes(in.u16() % (kMaxFramePayload + 1));
        packet.append(payload.data(), static_cast<uint32_t>(payload.size()));
        const std::vector<uint8_t> frame = buildFrame(packet, kKey);
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    // One write for the messages and the version check: two small writes would wait for the
    // server's delayed acknowledgement of the first.
    const std::vector<uint8_t> check = buildFrame(VersionCheckRequest{}.packet(), kKey);
    frames.insert(frames.end(), check.begin(), check.end());
    client.sendRaw(frames);
    server.sync(kind);
    return 0;
}
