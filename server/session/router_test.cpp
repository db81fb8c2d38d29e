/*
 * Drives a Router with a session that is never started, and checks which messages reach a handler,
 * which counter the others raise, and that a second route for an opcode is refused. The fixture
 * gives each phase one opcode, whose handler stores the opcode it saw in served_. The dispatch
 * helper clears that field, routes an empty packet and returns the field, so 0 means that no
 * handler ran.
 */
#include "server/session/router.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <memory>
#include <stdexcept>

namespace pelora::server {
namespace {

// Session needs an owner to be constructed; these callbacks can stay empty because the tests call
// the router directly.
class NoOwner : public SessionOwner {
public:
    void onMessage(Session&, CPacket&) override {}
    void onClosed(Session&) override {}
};

// A session without a peer: the router only reads its state.
class RouterTest : public ::testing::Test {
protected:
    RouterTest()
        : session_(std::make_shared<Session>(boost::asio::ip::tcp::socket(io_), owner_, 1,
                                             ScramblerKey{1, 2, 3}, SessionLimits{})) {
        for (const auto phase :
             {Phase::Connected, Phase::LoggedIn, Phase::InChannel, Phase::AtTable}) {
            router_.add(opcodeFor(phase), phase,
                        [this](Session&, CPacket& packet) { served_ = packet.opcode(); });
        }
    }

    // Each phase needs an opcode of its own: a clash would make Router::add throw in the fixture's
    // constructor.
    static std::uint16_t opcodeFor(Phase phase) {
        return static_cast<std::uint16_t>(100 + static_cast<int>(phase));
    }

    // The opcode the handler saw, or 0 when the router kept the message from it.
    std::uint16_t dispatch(std::uint16_t opcode) {
        served_ = 0;
        CPacket packet(opcode);
        router_.dispatch(*session_, packet);
        return served_;
    }

    // The order of these members matters: the session's socket uses io_ and the session refers to
    // owner_, while router_ holds a reference to counters_. Each is therefore built before its
    // user and destroyed after it.
    boost::asio::io_context io_;
    NoOwner owner_;
    std::shared_ptr<Session> session_;
    ServerCounters counters_;
    Router router_{counters_};
    std::uint16_t served_ = 0;
};

TEST_F(RouterTest, ServesARouteOnlyOnceTheSessionHasReachedItsPhase) {
    struct Case {
        LogonPhase logon;
        Phase reached;
    };
    const Case cases[] = {
        {LogonPhase::kConnected, Phase::Connected},
        {LogonPhase::kChallengeSent, Phase::Connected},
        {LogonPhase::kLoggedIn, Phase::LoggedIn},
        {LogonPhase::kKicked, Phase::Connected},  // a kicked session has lost its logon
    };
    std::uint64_t refused = 0;
    for (const auto& c : cases) {
        session_->state().phase = c.logon;
        for (const auto needed :
             {Phase::Connected, Phase::LoggedIn, Phase::InChannel, Phase::AtTable}) {
            // The expectation comes from hasReached itself, so this tests how the router derives
            // the phase from the logon state and applies the rule, not the rule's own ordering.
            const bool serves = hasReached(c.reached, needed);
            EXPECT_EQ(dispatch(opcodeFor(needed)), serves ? opcodeFor(needed) : 0)
                << static_cast<int>(c.logon) << " needs " << phaseName(needed);
            refused += serves ? 0 : 1;
        }
    }
    // Four logon states times four opcodes make 16 dispatches on one session. Each refusal among
    // them must be counted, although only the first is logged.
    EXPECT_EQ(counters_.messagesRefusedForPhase.load(), refused);
    EXPECT_EQ(counters_.messagesUnrouted.load(), 0u);
}

TEST_F(RouterTest, CountsOpcodesWithoutARoute) {
    EXPECT_EQ(dispatch(7), 0);
    EXPECT_EQ(dispatch(0xFFFF), 0);
    EXPECT_EQ(counters_.messagesUnrouted.load(), 2u);
    EXPECT_TRUE(router_.hasRoute(opcodeFor(Phase::AtTable)));
    EXPECT_FALSE(router_.hasRoute(7));
}

TEST_F(RouterTest, RefusesASecondRouteForOneOpcode) {
    // The phase differs from the first route's, yet the call must still throw: a route is unique
    // by opcode alone.
    EXPECT_THROW(
        router_.add(opcodeFor(Phase::Connected), Phase::LoggedIn, [](Session&, CPacket&) {}),
        std::logic_error);
}

}  // namespace
}  // namespace pelora::server
