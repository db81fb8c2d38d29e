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
#include <vector>

#include "engine/base/log.h"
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

}  // namespace
}  // namespace pelora::server
