// What a hostile or careless peer cannot do to the server: hold a connection without logging
// on or without speaking, stall a frame, open connections without end, make the accept loop
// spin, or fill the log.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "server/game_server.h"
#include "server/testing/server_fixture.h"

namespace pelora::server {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackClient;
using testing::readLogonReply;

// A real server whose deadlines are checked often, on a manual clock unless a test says
// otherwise, with the log collected for as long as the fixture lives.
class GameServerLimitsTest : public testing::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        addAccount("demo01", "demonick", "s3cret-Pass");
        config_.deadlineCheckInterval = 5ms;
        engine::setLogListener([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override {
        stopServer();
        engine::setLogListener(nullptr);
    }

    ManualClock& startOnManualClock() {
        ManualClock& clock = useManualClock(std::chrono::system_clock::now());
        startServer();
        return clock;
    }

    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clearLines() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    int linesWith(const std::string& text) {
        const auto all = lines();
        return static_cast<int>(std::count_if(all.begin(), all.end(), [&](const auto& line) {
            return line.find(text) != std::string::npos;
        }));
    }

    // Proves the session is still served: a version check gets its answer.
    static bool stillServed(LoopbackClient& client) {
        client.send(CPacket(OP_CS_VERSION_CHECK));
        auto reply = client.receive();
        return reply && reply->opcode() == OP_SC_VERSION_CHECK;
    }
    // Proves the session stays open for a while without sending it anything; the deadlines
    // are checked every few milliseconds.
    static bool staysOpen(LoopbackClient& client) { return !client.waitClosed(300ms); }

    // Sends a ping and waits until the server has read it, so that the clock moves after it.
    void ping(LoopbackClient& client) {
        const auto before = counters().messagesIn.load();
        client.send(CPacket(OP_CS_PING));
        ASSERT_TRUE(eventually([&] { return counters().messagesIn.load() > before; }));
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(GameServerLimitsTest, ASessionThatDoesNotLogOnInTimeIsClosedOnce) {
    config_.sessionLimits.logonDeadline = 30s;
    ManualClock& clock = startOnManualClock();
    auto unproven = connect();
    auto loggedIn = connect();
    ASSERT_EQ(readLogonReply(loggedIn->logon("demo01", "s3cret-Pass")).result, 0);

    clock.advance(29s);
    // Messages do not put the logon deadline off.
    EXPECT_TRUE(stillServed(*unproven));
    ping(*loggedIn);
    clock.advance(1s);
    EXPECT_TRUE(unproven->waitClosed());
    EXPECT_TRUE(stillServed(*loggedIn));
    EXPECT_TRUE(eventually([&] { return counters().sessionsTimedOut.load() == 1; }));
    EXPECT_EQ(counters().sessionsClosedForFaults.load(), 0u);
    stopServer();
    EXPECT_EQ(linesWith("session 1: closed ("), 1);
    EXPECT_EQ(linesWith("session 1: closed (no logon in time)"), 1);
}

// The client pings every 5 s; a logged-in session that goes quiet for the idle timeout goes.
TEST_F(GameServerLimitsTest, PingsKeepALoggedInSessionOpenAndSilenceClosesIt) {
    ManualClock& clock = startOnManualClock();
    auto client = connect();
    ASSERT_EQ(readLogonReply(client->logon("demo01", "s3cret-Pass")).result, 0);
    for (int i = 0; i < 30; ++i) {  // 150 s, well past the logon deadline and the idle timeout
        clock.advance(5s);
        ping(*client);
    }
    clock.advance(59s);
    EXPECT_TRUE(staysOpen(*client));
    clock.advance(1s);
    EXPECT_TRUE(client->waitClosed());
    stopServer();
    EXPECT_EQ(linesWith("session 1: closed (idle)"), 1);
    EXPECT_EQ(linesWith("session 1: closed ("), 1);
}

// A frame must come whole within its deadline from its first byte; bytes dribbled in do not
// put it off, and a frame that does complete in time leaves no deadline behind.
TEST_F(GameServerLimitsTest, AFrameThatStallsIsClosedAtItsDeadline) {
    config_.sessionLimits.logonDeadline = 1h;
    ManualClock& clock = startOnManualClock();
    auto client = connect();
    const auto frame = buildFrame(CPacket(OP_CS_VERSION_CHECK), config_.scrambler);
    ASSERT_GE(frame.size(), 3u);
    const auto bytes = [&](std::size_t from, std::size_t to) {
        return std::vector<std::uint8_t>(frame.begin() + from, frame.begin() + to);
    };

    client->sendRaw(bytes(0, frame.size() - 1));
    EXPECT_TRUE(staysOpen(*client));  // long enough for the server to have read the bytes
    clock.advance(9s);
    EXPECT_TRUE(staysOpen(*client));
    client->sendRaw(bytes(frame.size() - 1, frame.size()));
    auto completed = client->receive();
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->opcode(), OP_SC_VERSION_CHECK);

    // A new frame, one byte and then another 5 s later: its deadline runs from the first.
    client->sendRaw(bytes(0, 1));
    EXPECT_TRUE(staysOpen(*client));
    clock.advance(5s);
    client->sendRaw(bytes(1, 2));
    EXPECT_TRUE(staysOpen(*client));
    clock.advance(4s);
    EXPECT_TRUE(staysOpen(*client));
    clock.advance(1s);
    EXPECT_TRUE(client->waitClosed());
    EXPECT_TRUE(eventually([&] { return counters().sessionsTimedOut.load() == 1; }));
    stopServer();
    EXPECT_EQ(linesWith("session 1: closed (partial frame not completed in time)"), 1);
}

// Every connection comes from 127.0.0.1 here, so either cap can be the one that is reached.
TEST_F(GameServerLimitsTest, AConnectionOverACapIsClosedAtOnceAndTheOthersAreServed) {
    struct Case {
        std::size_t perAddress;
        std::size_t total;
        const char* why;
    };
    const Case cases[] = {
        {2, 10, "too many connections from the address"},
        {10, 2, "the server is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        config_.maxConnectionsPerAddress = c.perAddress;
        config_.maxConnections = c.total;
        ManualClock& clock = startOnManualClock();
        auto first = connect();
        auto second = connect();
        ASSERT_EQ(readLogonReply(first->logon("demo01", "s3cret-Pass")).result, 0);
        EXPECT_TRUE(stillServed(*second));

        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(connect()->waitClosed());
        }
        EXPECT_EQ(counters().connectionsRefused.load(), 20u);
        EXPECT_TRUE(stillServed(*first));
        EXPECT_TRUE(stillServed(*second));
        // One line in the window; the rest are counted once the window is over.
        EXPECT_EQ(linesWith(std::string("refused (") + c.why + ")"), 1);
        clock.advance(config_.refusedConnectionLogLimit.window);
        EXPECT_TRUE(eventually(
            [&] { return linesWith("pelora-server: 19 more refused connections not logged"); }));

        // A closed session makes room again.
        second.reset();
        EXPECT_TRUE(eventually([&] { return counters().sessionsOpen.load() == 1; }));
        auto third = connect();
        EXPECT_TRUE(stillServed(*third));
        stopServer();
        manualClock_.reset();
        clearLines();
    }
}

// Lowers this process's descriptor limit to the descriptors it holds, so that nothing new can
// be opened (the server's accept included) until the limit is back.
class DescriptorsRunOut {
public:
    DescriptorsRunOut() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        rlimit low = saved_;
        low.rlim_cur = static_cast<rlim_t>(lowestFree);
        ::setrlimit(RLIMIT_NOFILE, &low);
    }
    ~DescriptorsRunOut() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

private:
    rlimit saved_{};
};

TEST_F(GameServerLimitsTest, OutOfDescriptorsTheAcceptLoopBacksOffAndLogsOncePerInterval) {
    config_.acceptRetryFirst = 5ms;
    config_.acceptRetryLongest = 40ms;
    config_.acceptErrorLogInterval = 1h;
    startServer();  // on the system clock: the back-off waits are real
    auto served = connect();
    ASSERT_EQ(readLogonReply(served->logon("demo01", "s3cret-Pass")).result, 0);

    // Sockets made while there are descriptors; they connect once there are none left, and
    // wait in the server's backlog.
    boost::asio::io_context io;
    std::vector<boost::asio::ip::tcp::socket> waiting;
    for (int i = 0; i < 10; ++i) {
        waiting.emplace_back(io).open(boost::asio::ip::tcp::v4());
    }
    {
        DescriptorsRunOut runOut;
        for (auto& socket : waiting) {
            socket.connect({boost::asio::ip::make_address("127.0.0.1"), server_->port()});
        }
        ASSERT_TRUE(eventually([&] { return counters().acceptErrors.load() >= 3; }));
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(stillServed(*served));
        // A loop without a pause fails tens of thousands of times in that time.
        EXPECT_LT(counters().acceptErrors.load(), 200u);
        EXPECT_EQ(counters().sessionsAccepted.load(), 1u);
    }
    // With descriptors back, the waiting connections are taken and a new logon works.
    EXPECT_TRUE(eventually([&] { return counters().sessionsAccepted.load() == 11; }));
    auto later = connect();
    EXPECT_EQ(readLogonReply(later->logon("demo01", "s3cret-Pass")).result, 0);
    stopServer();
    EXPECT_EQ(linesWith("pelora-server: accept failed: "), 1);
    EXPECT_EQ(linesWith("pelora-server: accepting again ("), 1);
}

// Each kind of line a peer can provoke at will is written a few times per window; the count
// of the rest is written when the window is over and when the session closes.
TEST_F(GameServerLimitsTest, AFloodOfIgnoredMessagesWritesABoundedLog) {
    struct Case {
        std::uint16_t opcode;
        const char* line;
        const char* summary;
    };
    const Case cases[] = {
        {0xFFF0, "not served, ignored", "more unserved opcodes not logged"},
        {OP_CS_CASH_QUERY, "needs the session logged in", "more requests refused for the phase"},
        {OP_CS_LOGON_PROOF, "logon proof without a challenge",
         "more refused logon or sign-up steps"},
    };
    config_.sessionLimits.logLimit = {3, 10s};
    ManualClock& clock = startOnManualClock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        clearLines();
        auto client = connect();
        const auto sendMany = [&](int count) {
            // A proof needs its 20 bytes to be read at all; the other two carry nothing.
            CPacket message(c.opcode);
            if (c.opcode == OP_CS_LOGON_PROOF) {
                message = LogonProofRequest{}.packet();
            }
            const auto frame = buildFrame(message, config_.scrambler);
            std::vector<std::uint8_t> burst;
            for (int i = 0; i < count; ++i) {
                burst.insert(burst.end(), frame.begin(), frame.end());
            }
            client->sendRaw(burst);
            EXPECT_TRUE(stillServed(*client));  // answered after all of them were read
        };
        sendMany(10'000);
        EXPECT_EQ(linesWith(c.line), 3);
        clock.advance(10s);
        EXPECT_TRUE(eventually([&] { return linesWith(std::string(" 9997 ") + c.summary); }));

        sendMany(10);
        EXPECT_EQ(linesWith(c.line), 6);
        client.reset();
        EXPECT_TRUE(eventually([&] { return linesWith(std::string(" 7 ") + c.summary); }));

        std::size_t logged = 0;
        for (const auto& line : lines()) {
            logged += line.size();
        }
        EXPECT_LT(logged, 2048u);
    }
    EXPECT_EQ(counters().messagesUnrouted.load(), 10'010u);
    EXPECT_EQ(counters().messagesRefusedForPhase.load(), 10'010u);
}

}  // namespace
}  // namespace pelora::server
