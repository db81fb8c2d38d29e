#pragma once
// The server's answers up to and including the logon: version check, challenge and proof,
// duplicate logons, sign-up and its name checks, enter game, pings. Runs on the
// io_context thread with the sessions it serves.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>

#include "net/messages/account_messages.h"
#include "net/messages/logon_messages.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
#include "server/security/logon_throttle.h"
#include "server/security/sign_up_limiter.h"
#include "server/server_config.h"
#include "server/server_counters.h"
#include "server/session/router.h"
#include "server/session/session.h"
#include "server/store/account_store.h"

namespace pelora::server {

class LogonService {
public:
    LogonService(const ServerConfig& config, AccountStore& store, ServerCounters& counters,
                 const Clock& clock, RandomSource& random);

    // Each handler gets its request read whole; one that does not read closes the session.
    static std::span<const ServiceRoute<LogonService>> routes();
    void onSessionClosed(Session& session);
    // Called when a session's logon ends while it stays open (a kick, a new logon on the same
    // connection), so the lobby can take the player off its table first.
    void setLogonEndedHandler(std::function<void(Session&)> handler) {
        logonEnded_ = std::move(handler);
    }
    // The account's logged-in session, or null when the player is not on.
    std::shared_ptr<Session> loggedInSession(std::uint32_t userId) const;

private:
    void onPing(Session& session, const PingRequest& request);
    void onVersionCheck(Session& session, const VersionCheckRequest& request);
    void onLogon(Session& session, const LogonRequest& request);
    void onLogonProof(Session& session, const LogonProofRequest& request);
    void onEnterGame(Session& session, const EnterGameRequest& request);
    void onMemberIdCheck(Session& session, const MemberIdCheckRequest& request);
    void onNicknameCheck(Session& session, const NicknameCheckRequest& request);
    void onSponsorCheck(Session& session, const SponsorCheckRequest& request);
    void onMemberJoin(Session& session, const MemberJoinRequest& request);

    void reply(Session& session, const CPacket& packet);
    void failLogon(Session& session, std::uint8_t result, const char* why);
    // Answers a logon with no challenge, as for an unknown ID, so a throttled guesser learns
    // nothing about the account.
    void refuseLogon(Session& session, const std::string& loginId, const char* why);
    // One more unproven logon on this connection; closes it at the limit.
    void countConnectionFailure(Session& session);
    void lockOut(Session& session, const Account& account);
    bool maySignUp(Session& session, const std::string& address, const std::string& loginId);
    void forgetLoggedIn(Session& session);
    // Back to "connected": the session no longer counts as the account's logged-in one.
    void endLogon(Session& session);
    void kickOlderSession(std::uint32_t userId, const Session& newer);

    const ServerConfig& config_;
    AccountStore& store_;
    ServerCounters& counters_;
    const Clock& clock_;
    RandomSource& random_;
    // The one logged-in session of each account.
    std::unordered_map<std::uint32_t, std::weak_ptr<Session>> loggedIn_;
    LogonThrottle throttle_;
    SignUpLimiter signUpLimiter_;
    // Accounts each open session has created.
    std::unordered_map<std::uint64_t, int> signUpsBySession_;
    std::function<void(Session&)> logonEnded_;
};

}  // namespace pelora::server
