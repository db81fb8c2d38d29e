#include "server/logon_service.h"

#include "engine/base/log.h"
#include "net/messages/account_messages.h"
#include "net/messages/game_kinds.h"
#include "net/messages/logon_messages.h"
#include "net/messages/result_codes.h"
#include "rules/sign_up_rules.h"
#include "server/account_rules.h"
#include "server/log_text.h"
#include "server/premium_time.h"
#include "server/session/reply.h"

namespace pelora::server {

namespace {

unsigned long long idOf(const Session& session) {
    return static_cast<unsigned long long>(session.id());
}

// Every field goes out whatever the result.
LogonReply makeLogonReply(std::uint8_t result, const Account* account, std::int64_t freeRefillLimit,
                          const Clock& clock) {
    if (account == nullptr) {
        return LogonReply{.result = result};
    }
    return LogonReply{.result = result,
                      .nickname = account->nickname,
                      .money = account->money,
                      .safeMoney = account->safeBalance,
                      .premiumLevel = premiumLevelNow(*account, clock),
                      .userId = account->userId,
                      .freeRefillLimit = freeRefillLimit};
}

}  // namespace

LogonService::LogonService(const ServerConfig& config, AccountStore& store,
                           ServerCounters& counters, const Clock& clock, RandomSource& random)
    : config_(config),
      store_(store),
      counters_(counters),
      clock_(clock),
      random_(random),
      throttle_(config.logonThrottle, clock),
      signUpLimiter_(config.signUpLimits, clock) {}

std::span<const ServiceRoute<LogonService>> LogonService::routes() {
    static constexpr ServiceRoute<LogonService> kRoutes[] = {
        route<&LogonService::onPing>(Phase::Connected),
        route<&LogonService::onVersionCheck>(Phase::Connected),
        route<&LogonService::onLogon>(Phase::Connected),
        route<&LogonService::onLogonProof>(Phase::Connected),
        route<&LogonService::onMemberIdCheck>(Phase::Connected),
        // The present dialog asks this after the logon, the sign-up dialog before it.
        route<&LogonService::onNicknameCheck>(Phase::Connected),
        route<&LogonService::onSponsorCheck>(Phase::Connected),
        route<&LogonService::onMemberJoin>(Phase::Connected),
        route<&LogonService::onEnterGame>(Phase::LoggedIn),
    };
    return kRoutes;
}

void LogonService::reply(Session& session, const CPacket& packet) {
    pelora::server::reply(session, packet, counters_);
}

// The keep-alive; nothing to answer.
void LogonService::onPing(Session&, const PingRequest&) {}

void LogonService::onVersionCheck(Session& session, const VersionCheckRequest&) {
    reply(session, VersionCheckReply{config_.requiredClientVersion}.packet());
}

// Answered with a challenge for a known ID, "wrong ID or password" for any other. A player who
// went back to the login screen logs on again on the same connection: the earlier logon ends
// first, so the new one must prove itself like any other and gains nothing from the old one.
// A connection has at most one challenge out: a new logon replaces it, and the replaced one
// stays counted as unproven, so asking again and again is no way round the throttle.
void LogonService::onLogon(Session& session, const LogonRequest& request) {
    const std::string& loginId = request.loginId;

    auto& state = session.state();
    if (state.phase == LogonPhase::kKicked) {
        if (session.admitLog(SessionLogKind::kRefusedRequest)) {
            engine::log("session %llu: logon after a kick, ignored", idOf(session));
        }
        return;
    }
    if (state.phase == LogonPhase::kLoggedIn) {
        endLogon(session);
    }
    if (state.phase == LogonPhase::kChallengeSent) {
        engine::log("session %llu: logon for %s replaces the unanswered challenge", idOf(session),
                    printableForLog(loginId).c_str());
        state.phase = LogonPhase::kConnected;
        state.challenge = {};
        countConnectionFailure(session);
        if (!session.isOpen()) {
            return;
        }
    }
    const std::string address = addressOfPeer(session.peer());
    if (!throttle_.mayTryUnknownId(address)) {
        counters_.logonsThrottled.fetch_add(1, std::memory_order_relaxed);
        refuseLogon(session, loginId, "address throttled");
        return;
    }
    std::optional<Account> account;
    if (loginId.size() <= kMaxLoginIdBytes) {
        account = store_.findByLoginId(loginId);
    }
    if (!account) {
        throttle_.countUnknownId(address);
        refuseLogon(session, loginId, "unknown ID");
        return;
    }
    const bool lockedOut = account->lockedUntil > unixSeconds(clock_);
    if (!throttle_.mayChallenge(address, account->userId, lockedOut)) {
        counters_.logonsThrottled.fetch_add(1, std::memory_order_relaxed);
        refuseLogon(session, loginId, lockedOut ? "account locked out" : "account throttled");
        return;
    }
    if (throttle_.countChallenge(address, account->userId)) {
        lockOut(session, *account);
    }
    state.phase = LogonPhase::kChallengeSent;
    state.loginId = loginId;
    state.userId = account->userId;
    state.challenge = makeLogonChallenge(random_);

    // The client hashes these bytes exactly as they travel.
    reply(session, LogonChallengeReply{result::kOk, state.challenge}.packet());
}

void LogonService::refuseLogon(Session& session, const std::string& loginId, const char* why) {
    session.state().phase = LogonPhase::kConnected;
    counters_.logonsFailed.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: logon failed for %s (%s)", idOf(session),
                printableForLog(loginId).c_str(), why);
    reply(session, LogonChallengeReply{result::kLogonWrongIdOrPassword}.packet());
    countConnectionFailure(session);
}

void LogonService::countConnectionFailure(Session& session) {
    if (++session.state().failedLogons >= config_.maxFailedLogons) {
        session.closeAfterFlush("too many failed logons");
    }
}

void LogonService::lockOut(Session& session, const Account& account) {
    const auto seconds = config_.logonThrottle.lockOutFor.count();
    store_.setLockedUntil(account.userId, unixSeconds(clock_) + seconds);
    engine::log("session %llu: %s locked out for %lld s after %d unproven logons", idOf(session),
                printableForLog(account.loginId).c_str(), static_cast<long long>(seconds),
                config_.logonThrottle.lockOutAttempts);
}

void LogonService::failLogon(Session& session, std::uint8_t result, const char* why) {
    auto& state = session.state();
    counters_.logonsFailed.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: logon failed for %s (%s)", idOf(session),
                printableForLog(state.loginId).c_str(), why);
    state.phase = LogonPhase::kConnected;
    state.challenge = {};
    reply(session, makeLogonReply(result, nullptr, 0, clock_).packet());
    countConnectionFailure(session);
}

void LogonService::onLogonProof(Session& session, const LogonProofRequest& request) {
    const LogonProof& received = request.proof;

    auto& state = session.state();
    if (state.phase != LogonPhase::kChallengeSent) {
        if (session.admitLog(SessionLogKind::kRefusedRequest)) {
            engine::log("session %llu: logon proof without a challenge, ignored", idOf(session));
        }
        return;
    }
    // Read again: the account may have changed (or gone) since the challenge.
    const auto account = store_.findByLoginId(state.loginId);
    if (!account || account->userId != state.userId) {
        failLogon(session, result::kLogonWrongIdOrPassword, "account gone");
        return;
    }
    const LogonProof expected = computeLogonProof(state.challenge, account->logonSecret);
    if (!logonProofMatches(expected, received)) {
        failLogon(session, result::kLogonWrongIdOrPassword, "wrong password");
        return;
    }
    throttle_.countProven(addressOfPeer(session.peer()), account->userId);
    if (account->lockedUntil != 0) {
        // The owner proved the password: the lock-out has done its work.
        store_.setLockedUntil(account->userId, 0);
    }
    kickOlderSession(account->userId, session);
    state.phase = LogonPhase::kLoggedIn;
    state.challenge = {};
    state.failedLogons = 0;
    loggedIn_[account->userId] = session.weak_from_this();
    counters_.logonsSucceeded.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: logon ok for %s (user %u)", idOf(session),
                printableForLog(state.loginId).c_str(), account->userId);
    reply(session,
          makeLogonReply(result::kOk, &*account, config_.freeRefillLimit, clock_).packet());
}

// The older session gets the kick notice, then closes.
void LogonService::kickOlderSession(std::uint32_t userId, const Session& newer) {
    const auto found = loggedIn_.find(userId);
    if (found == loggedIn_.end()) {
        return;
    }
    const auto older = found->second.lock();
    loggedIn_.erase(found);
    if (!older || older.get() == &newer || !older->isOpen()) {
        return;
    }
    if (logonEnded_) {
        logonEnded_(*older);
    }
    older->state().phase = LogonPhase::kKicked;
    reply(*older, KickNotice{kick_reason::kLoggedInElsewhere}.packet());
    counters_.kicks.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: kicked, user %u logged in again on session %llu", idOf(*older),
                userId, idOf(newer));
    older->closeAfterFlush("logged in elsewhere");
}

std::shared_ptr<Session> LogonService::loggedInSession(std::uint32_t userId) const {
    const auto found = loggedIn_.find(userId);
    if (found == loggedIn_.end()) {
        return nullptr;
    }
    auto session = found->second.lock();
    return session && session->isOpen() ? session : nullptr;
}

void LogonService::onSessionClosed(Session& session) {
    forgetLoggedIn(session);
    signUpsBySession_.erase(session.id());
}

void LogonService::forgetLoggedIn(Session& session) {
    const auto found = loggedIn_.find(session.state().userId);
    if (found != loggedIn_.end() && found->second.lock().get() == &session) {
        loggedIn_.erase(found);
    }
}

void LogonService::endLogon(Session& session) {
    engine::log("session %llu: logon of user %u ends (a new logon starts)", idOf(session),
                session.state().userId);
    if (logonEnded_) {
        logonEnded_(session);
    }
    forgetLoggedIn(session);
    SessionState& state = session.state();
    state.phase = LogonPhase::kConnected;
    state.loginId.clear();
    state.userId = 0;
    state.challenge = {};
    state.gameKind = 0;
    state.channel = 0;
    state.cashQueries = 0;
}

void LogonService::onEnterGame(Session& session, const EnterGameRequest& request) {
    const std::int32_t gameKind = request.gameKind;
    const bool known = isKnownGameKind(gameKind);
    if (known) {
        session.state().gameKind = gameKind;
    }
    reply(session, EnterGameReply{known ? result::kOk : result::kServerFailure}.packet());
}

// "In use" also for an ID that is not a valid sign-up ID: it cannot be had either way.
void LogonService::onMemberIdCheck(Session& session, const MemberIdCheckRequest& request) {
    const std::string& loginId = request.name;
    const bool free = sign_up::isValidLoginId(loginId) && !store_.loginIdExists(loginId);
    reply(session, MemberCheckReply{free ? result::kNameFree : result::kNameInUse}.packet());
}

// The sign-up dialog and the present dialog both ask this; each reads the answer its own way,
// so it says only whether the name is in use.
void LogonService::onNicknameCheck(Session& session, const NicknameCheckRequest& request) {
    const bool inUse = store_.nicknameExists(request.name);
    reply(session, NicknameCheckReply{inUse ? result::kNameInUse : result::kNameFree}.packet());
}

// No sponsors are kept yet: every name is "not found".
void LogonService::onSponsorCheck(Session& session, const SponsorCheckRequest&) {
    reply(session, MemberCheckReply{result::kSponsorNotFound}.packet());
}

// A refusal reads on the client as "the ID is taken". The sponsor fields, when present, are
// dropped: there are no sponsors yet.
void LogonService::onMemberJoin(Session& session, const MemberJoinRequest& request) {
    const std::string& loginId = request.loginId;
    const std::string& nickname = request.nickname;
    const std::string& password = request.password;
    const std::string& phone = request.phone;

    // A logged-in player may sign a new account up from the login screen: it is the same as
    // doing so on a fresh connection, and the session stays logged in as it was.
    if (session.state().phase == LogonPhase::kKicked) {
        if (session.admitLog(SessionLogKind::kRefusedRequest)) {
            engine::log("session %llu: sign-up after a kick, ignored", idOf(session));
        }
        return;
    }
    const std::string address = addressOfPeer(session.peer());
    std::uint8_t answer = result::kSignUpRefused;
    if (!maySignUp(session, address, loginId)) {
        reply(session, MemberJoinReply{answer}.packet());
        return;
    }
    if (!sign_up::isValid({loginId, nickname, password, phone})) {
        if (session.admitLog(SessionLogKind::kRefusedRequest)) {
            engine::log("session %llu: sign-up of %s refused (fields break the rules)",
                        idOf(session), printableForLog(loginId).c_str());
        }
    } else {
        NewAccount account{loginId,
                           nickname,
                           makeLogonSecret(loginId, password),
                           phone,
                           config_.newAccountMoney,
                           config_.newAccountSilver,
                           config_.newAccountCash};
        const auto created = store_.createAccount(account);
        if (created == CreateAccountResult::kCreated) {
            answer = result::kSignUpDone;
            ++signUpsBySession_[session.id()];
            signUpLimiter_.countCreated(address);
            counters_.signUps.fetch_add(1, std::memory_order_relaxed);
            engine::log("session %llu: signed up %s", idOf(session),
                        printableForLog(loginId).c_str());
        } else {
            if (session.admitLog(SessionLogKind::kRefusedRequest)) {
                engine::log("session %llu: sign-up of %s refused (%s taken)", idOf(session),
                            printableForLog(loginId).c_str(),
                            created == CreateAccountResult::kLoginIdTaken ? "ID" : "nickname");
            }
        }
    }
    reply(session, MemberJoinReply{answer}.packet());
}

// A sign-up costs the house its starting balances: a connection and an address may each
// create only a few accounts.
bool LogonService::maySignUp(Session& session, const std::string& address,
                             const std::string& loginId) {
    const char* limit = nullptr;
    const auto made = signUpsBySession_.find(session.id());
    const int madeHere = made != signUpsBySession_.end() ? made->second : 0;
    if (madeHere >= config_.signUpLimits.perSession) {
        limit = "the connection's";
    } else if (!signUpLimiter_.mayCreate(address)) {
        limit = "the address's hourly";
    }
    if (limit == nullptr) {
        return true;
    }
    counters_.signUpsLimited.fetch_add(1, std::memory_order_relaxed);
    if (session.admitLog(SessionLogKind::kRefusedRequest)) {
        engine::log("session %llu: sign-up of %s refused (%s sign-up limit)", idOf(session),
                    printableForLog(loginId).c_str(), limit);
    }
    return false;
}

}  // namespace pelora::server
