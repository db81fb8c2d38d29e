// The server's session decoder and the services behind its routes. One real server (an
// in-memory SQLite database with the server's schema, one account) lives for the whole process
// and runs on the fuzzer's own thread: the target writes to its connections (socket pairs,
// served like accepted connections) and then polls the server until the answer is there, so an
// input costs no thread switch, no wait and no TCP handshake. Two connections are
// kept: one that has only connected and one logged on. The first byte of an input picks the
// connection; the rest is up to four messages (uint16 opcode, uint16 length, payload) framed
// and sent in one write, then a version check whose answer proves that the server has handled
// everything before it. A connection the server closed (a malformed message, a logon that
// ended, a deadline, a kick) is opened again for the next input; the logged-on one logs on
// again when an input began another logon on it, so it is logged on for every input that
// picks it. A logon's proof goes out in the same write as the input after it (the server
// handles a connection's frames in order), and its answer is checked with the input's.
//
// The server's clock is a manual one that moves a second per input: deadlines, logon delays
// and sign-up windows pass as the run goes on, the same way for the same inputs. Its log lines
// are formatted but not written: a run makes tens of millions of them and nobody reads them.

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/log.h"
#include "fuzz/fuzz_input.h"
#include "net/frame.h"
#include "net/logon_proof.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "server/account_admin.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/game_server.h"
#include "server/store/account_store.h"

namespace {

using namespace pelora::server;
using namespace std::chrono_literals;

constexpr ScramblerKey kKey{0x1234, 0x0101, 0x4321};
constexpr const char* kLoginId = "fuzzer01";
constexpr const char* kPassword = "fuzz-pass-1";
// Long enough for the slowest input under the sanitizers; a server that has not answered by
// then has stopped serving a connection it keeps open, which is a fault.
constexpr auto kAnswerWait = 10s;

// The client end of one connection, non-blocking; the server is polled whenever the client
// would have to wait.
class Connection {
public:
    // One end of a socket pair; the server serves the other as a new connection.
    explicit Connection(GameServer& server) {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
            std::abort();
        }
        fd_ = ends[0];
        server.serveLocalConnection(ends[1]);
    }
    ~Connection() { ::close(fd_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // False when the server closed the connection first.
    bool sendAll(GameServer& server, const std::vector<std::uint8_t>& bytes) {
        size_t sent = 0;
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                return false;
            }
            // Our send buffer is full: the server reads, and we read its answers meanwhile.
            server.poll();
            if (!drain() || std::chrono::steady_clock::now() > deadline) {
                return false;
            }
        }
        return true;
    }

    // The next whole frame into packet_; false when more bytes are needed. The server frames
    // what it sends: a frame it cannot have built is a fault.
    bool nextFrame() {
        const FrameDecoder::Result result = decoder_.next(packet_);
        FUZZ_CHECK(result != FrameDecoder::kTooLarge);
        return result != FrameDecoder::kNeedMore;
    }

    // Polls the server until a message with `opcode` arrives (true) or the server closes the
    // connection (false). Other messages are skipped (noting a logon challenge or a kick).
    bool awaitMessage(GameServer& server, std::uint16_t opcode, CPacket* copy = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        for (;;) {
            server.poll();
            const bool open = drain();
            while (nextFrame()) {
                if (packet_.opcode() == opcode) {
                    if (copy != nullptr) {
                        *copy = packet_;
                    }
                    return true;
                }
                noteSkipped();
            }
            if (!open) {
                return false;
            }
            FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        }
    }

    // Polls the server until it has nothing left to do and nothing more arrives, skipping every
    // message; false when the server closed the connection. After an input that asked for a
    // version check of its own, the answer the target waited for may have been that one: the
    // answers to the rest of the input come after it.
    bool settle(GameServer& server) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
        for (;;) {
            const std::size_t handled = server.poll();
            const std::size_t before = received_;
            const bool open = drain();
            while (nextFrame()) {
                noteSkipped();
            }
            if (!open) {
                return false;
            }
            if (handled == 0 && received_ == before) {
                return true;
            }
            FUZZ_CHECK(std::chrono::steady_clock::now() < deadline);
        }
    }

    // Whether an input began a new logon on this connection since the target's own logon: the
    // logon it had is over.
    bool logonRestarted() const { return logonRestarted_; }
    // The target's own proof is about to go out ahead of an input: its answer is the next
    // logon answer, and any challenge after it is one the input asked for.
    void noteProofSent() {
        logonRestarted_ = false;
        proofAnswer_ = kAwaited;
    }
    // After an input that a proof went ahead of, on a connection still open: the proof's answer
    // has come, and it let the target in.
    bool proofAccepted() const { return proofAnswer_ == kAccepted; }
    bool proofPending() const { return proofAnswer_ != kNone; }
    void forgetProof() { proofAnswer_ = kNone; }
    // Whether the server kicked this connection (it takes no logon after that).
    bool kicked() const { return kicked_; }

private:
    // A challenge the target did not ask for answers a logon an input began. The first logon
    // answer after the target's own proof is that proof's.
    void noteSkipped() {
        if (packet_.opcode() == OP_SC_LOGON_CHALLENGE) {
            logonRestarted_ = true;
        } else if (packet_.opcode() == OP_SC_KICK_NOTICE) {
            kicked_ = true;
        } else if (packet_.opcode() == OP_SC_LOGON_PROOF && proofAnswer_ == kAwaited) {
            const auto reply = LogonReply::read(packet_);
            proofAnswer_ = reply && reply->result == 0 ? kAccepted : kRefused;
        }
    }

    // Reads what has arrived; false once the server has closed its end. A read that leaves
    // room in the buffer took everything there was: the next call sees a close.
    bool drain() {
        static std::array<std::uint8_t, 16384> buffer;
        for (;;) {
            const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                decoder_.feed(buffer.data(), static_cast<size_t>(n));
                received_ += static_cast<size_t>(n);
                if (static_cast<size_t>(n) < buffer.size()) {
                    return true;
                }
                continue;
            }
            if (n == 0) {
                return false;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        }
    }

    int fd_ = -1;
    FrameDecoder decoder_{kKey};
    CPacket packet_;
    std::size_t received_ = 0;
    bool logonRestarted_ = false;
    bool kicked_ = false;
    enum { kNone, kAwaited, kAccepted, kRefused } proofAnswer_ = kNone;
};

class InProcessServer {
public:
    InProcessServer() {
        engine::setLogToStandardError(false);
        ServerConfig config;
        config.port = 0;
        config.requiredClientVersion = 36;
        config.scrambler = kKey;
        config.inAppPublicKey = "fuzz-public-key";
        // The server's own schema, statements and ledger, without a file's locks and syncs.
        auto store = AccountStore::openInMemory(clock_);
        if (!addOperatorAccount(*store, kLoginId, "fuzznick", kPassword).empty()) {
            std::abort();
        }
        // Seeded challenges and a manual clock: nothing depends on the time of day or the speed of
        // the machine.
        server_ = std::make_unique<GameServer>(config, std::move(store), clock_, random_);
    }

    GameServer& server() { return *server_; }

    void tick() { clock_.advance(1s); }

    // The connection of this kind, opened (and logged on) again when the server closed it.
    // For a logon, the proof's frame is put into `frames`, to go out ahead of the input.
    Connection& connection(int kind, std::vector<std::uint8_t>& frames) {
        std::unique_ptr<Connection>& slot = connections_[kind];
        if (kind == 1 && slot && slot->logonRestarted() && !beginLogon(*slot, frames)) {
            // An input began another logon on it: the target logs on again on the same
            // connection (cheaper than a new one), or on a new one when the server refuses.
            slot.reset();
        }
        if (!slot) {
            slot = std::make_unique<Connection>(*server_);
            if (kind == 1 && !beginLogon(*slot, frames)) {
                // Earlier inputs got the account or the address throttled: wait it out on the
                // manual clock, which takes no time.
                clock_.advance(3h);
                slot = std::make_unique<Connection>(*server_);
                if (!beginLogon(*slot, frames)) {
                    std::abort();
                }
            }
        }
        return *slot;
    }

    void forget(int kind) { connections_[kind].reset(); }

private:
    // Asks for a challenge and, when the server grants one, puts the proof's frame into
    // `frames`. The proof is right, so once granted the logon succeeds: its answer is checked
    // after the input (Connection::proofAccepted).
    bool beginLogon(Connection& connection, std::vector<std::uint8_t>& frames) {
        CPacket challenge;
        if (!connection.sendAll(*server_,
                                buildFrame(LogonRequest{.loginId = kLoginId}.packet(), kKey)) ||
            !connection.awaitMessage(*server_, OP_SC_LOGON_CHALLENGE, &challenge)) {
            return false;
        }
        const auto reply = LogonChallengeReply::read(challenge);
        if (!reply || reply->result != 0) {
            return false;
        }
        const CPacket proof =
            LogonProofRequest{computeLogonProof(reply->challenge, kLoginId, kPassword)}.packet();
        frames = buildFrame(proof, kKey);
        connection.noteProofSent();
        return true;
    }

    ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::hours(24 * 20000))};
    SeededRandomSource random_{18};
    std::unique_ptr<GameServer> server_;
    std::unique_ptr<Connection> connections_[2];
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static InProcessServer server;
    server.tick();
    fuzz::FuzzInput in(data, size);
    const int kind = in.byte() & 1;
    std::vector<uint8_t> frames;
    Connection& client = server.connection(kind, frames);
    bool asksVersion = false;
    for (int i = 0; i < 4 && !in.empty(); ++i) {
        CPacket packet(in.u16());
        asksVersion = asksVersion || packet.opcode() == OP_CS_VERSION_CHECK;
        const std::vector<uint8_t> payload = in.bytes(in.u16() % (kMaxFramePayload + 1));
        packet.append(payload.data(), static_cast<uint32_t>(payload.size()));
        const std::vector<uint8_t> frame = buildFrame(packet, kKey);
        frames.insert(frames.end(), frame.begin(), frame.end());
    }
    const std::vector<uint8_t> check = buildFrame(VersionCheckRequest{}.packet(), kKey);
    frames.insert(frames.end(), check.begin(), check.end());
    if (!client.sendAll(server.server(), frames) ||
        !client.awaitMessage(server.server(), OP_SC_VERSION_CHECK) ||
        (asksVersion && !client.settle(server.server())) || (kind == 1 && client.kicked())) {
        // Closed before the proof's answer could leave, perhaps: the next input logs on again.
        server.forget(kind);
        return 0;
    }
    if (client.proofPending()) {
        // The server answered the version check after the input, so it answered the proof
        // ahead of it: the input ran logged on.
        FUZZ_CHECK(client.proofAccepted());
        client.forgetProof();
    }
    return 0;
}
