#pragma once
// The server's answers up to and including the logon: version check, challenge and proof,
// duplicate logons, sign-up and its name checks, change and enter game, pings. Runs on the
// io_context thread with the sessions it serves.

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>

#include "net/messages/account_messages.h"
#include "net/messages/logon_messages.h"
#include "server/core/clock.h"
#include "server/core/random_source.h"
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

private:
    void onPing(Session& session, const PingRequest& request);
    void onVersionCheck(Session& session, const VersionCheckRequest& request);
    void onLogon(Session& session, const LogonRequest& request);
    void onLogonProof(Session& session, const LogonProofRequest& request);
    void onEnterGame(Session& session, const EnterGameRequest& request);
    void onChangeGame(Session& session, const ChangeGameRequest& request);
    void onMemberIdCheck(Session& session, const MemberIdCheckRequest& request);
    void onNicknameCheck(Session& session, const NicknameCheckRequest& request);
    void onSponsorCheck(Session& session, const SponsorCheckRequest& request);
    void onMemberJoin(Session& session, const MemberJoinRequest& request);

    void reply(Session& session, const CPacket& packet);
    void failLogon(Session& session, std::uint8_t result, const char* why);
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
};

}  // namespace pelora::server
