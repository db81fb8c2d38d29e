#include "server/logon_service.h"

#include "engine/base/log.h"
#include "net/opcodes.h"
#include "server/account_rules.h"
#include "server/log_text.h"
#include "server/premium_time.h"
#include "server/session/reply.h"

namespace pelora::server {

namespace {

// Results the client knows (its logon and check handling).
constexpr std::uint8_t kResultOk = 0;
constexpr std::uint8_t kLogonWrongIdOrPassword = 1;
constexpr std::uint8_t kGameServerFailure = 9;
constexpr std::int32_t kKickLoggedInElsewhere = 5;
constexpr std::uint8_t kNameInUse = 0;
constexpr std::uint8_t kNameFree = 1;
constexpr std::uint8_t kSignUpRefused = 0;
constexpr std::uint8_t kSignUpDone = 1;
constexpr std::uint8_t kSponsorNotFound = 1;

unsigned long long idOf(const Session& session) {
    return static_cast<unsigned long long>(session.id());
}

bool isKnownGameKind(std::int32_t gameKind) {
    return gameKind >= 6 && gameKind <= 9;
}

// Hold'em has the sit-and-go (2) and tournament (3) channels besides the two cash channels.
bool isKnownChannel(std::int32_t gameKind, std::int32_t channel) {
    if (!isKnownGameKind(gameKind)) {
        return false;
    }
    const std::int32_t highest = gameKind == 6 ? 3 : 1;
    return channel >= 0 && channel <= highest;
}

// OP_SC_LOGON_PROOF: uint8 result, string nickname, int64 money, uint8 room-password
// restriction, int64 safe balance, int32 premium level, uint32 user id, int32 spare,
// int64 free-refill limit. Every field goes out whatever the result.
CPacket makeLogonReply(std::uint8_t result, const Account* account, std::int64_t freeRefillLimit,
                       const Clock& clock) {
    CPacket answer(OP_SC_LOGON_PROOF);
    answer.append<std::uint8_t>(result);
    answer << (account != nullptr ? account->nickname : std::string());
    answer.append<std::int64_t>(account != nullptr ? account->money : 0);
    answer.append<std::uint8_t>(0);
    answer.append<std::int64_t>(account != nullptr ? account->safeBalance : 0);
    answer.append<std::int32_t>(account != nullptr ? premiumLevelNow(*account, clock) : 0);
    answer.append<std::uint32_t>(account != nullptr ? account->userId : 0);
    answer.append<std::int32_t>(0);
    answer.append<std::int64_t>(account != nullptr ? freeRefillLimit : 0);
    return answer;
}

}  // namespace

LogonService::LogonService(const ServerConfig& config, AccountStore& store,
                           ServerCounters& counters, const Clock& clock, RandomSource& random)
    : config_(config), store_(store), counters_(counters), clock_(clock), random_(random) {}

std::span<const ServiceRoute<LogonService>> LogonService::routes() {
    static constexpr ServiceRoute<LogonService> kRoutes[] = {
        {OP_CS_PING, Phase::Connected, &LogonService::onPing},
        {OP_CS_VERSION_CHECK, Phase::Connected, &LogonService::onVersionCheck},
        {OP_CS_LOGON, Phase::Connected, &LogonService::onLogon},
        {OP_CS_LOGON_PROOF, Phase::Connected, &LogonService::onLogonProof},
        {OP_CS_MEMBER_ID_CHECK, Phase::Connected, &LogonService::onMemberIdCheck},
        // The present dialog asks this after the logon, the sign-up dialog before it.
        {OP_CS_PRESENT_NICK_CHECK, Phase::Connected, &LogonService::onNicknameCheck},
        {OP_CS_MEMBER_SPONSOR_CHECK, Phase::Connected, &LogonService::onSponsorCheck},
        {OP_CS_MEMBER_JOIN, Phase::Connected, &LogonService::onMemberJoin},
        {OP_CS_ENTER_GAME, Phase::LoggedIn, &LogonService::onEnterGame},
        {OP_CS_CHANGE_GAME, Phase::LoggedIn, &LogonService::onChangeGame},
    };
    return kRoutes;
}

void LogonService::reply(Session& session, const CPacket& packet) {
    pelora::server::reply(session, packet, counters_);
}

// OP_CS_PING: no fields. The keep-alive; nothing to answer.
void LogonService::onPing(Session&, CPacket&) {}

// OP_CS_VERSION_CHECK: no fields.
// Reply OP_SC_VERSION_CHECK: int32 required client version.
void LogonService::onVersionCheck(Session& session, CPacket&) {
    CPacket answer(OP_SC_VERSION_CHECK);
    answer.append<std::int32_t>(config_.requiredClientVersion);
    reply(session, answer);
}

// OP_CS_LOGON: string login ID, int32 (1), int32 (0).
// Reply OP_SC_LOGON_CHALLENGE: uint8 result; when 0, the 4 challenge bytes.
void LogonService::onLogon(Session& session, CPacket& packet) {
    std::string loginId;
    packet >> loginId;
    packet.read<std::int32_t>();
    packet.read<std::int32_t>();

    auto& state = session.state();
    if (state.phase == LogonPhase::kLoggedIn || state.phase == LogonPhase::kKicked) {
        engine::log("session %llu: logon while logged in, ignored", idOf(session));
        return;
    }
    std::optional<Account> account;
    if (loginId.size() <= kMaxLoginIdBytes) {
        account = store_.findByLoginId(loginId);
    }
    if (!account) {
        state.phase = LogonPhase::kConnected;
        counters_.logonsFailed.fetch_add(1, std::memory_order_relaxed);
        engine::log("session %llu: logon failed for %s (unknown ID)", idOf(session),
                    printableForLog(loginId).c_str());
        CPacket answer(OP_SC_LOGON_CHALLENGE);
        answer.append<std::uint8_t>(kLogonWrongIdOrPassword);
        reply(session, answer);
        return;
    }
    state.phase = LogonPhase::kChallengeSent;
    state.loginId = loginId;
    state.userId = account->userId;
    state.challenge = makeLogonChallenge(random_);

    CPacket answer(OP_SC_LOGON_CHALLENGE);
    answer.append<std::uint8_t>(kResultOk);
    // The client hashes these bytes exactly as they travel.
    answer.append(state.challenge.data(), static_cast<std::uint32_t>(state.challenge.size()));
    reply(session, answer);
}

void LogonService::failLogon(Session& session, std::uint8_t result, const char* why) {
    auto& state = session.state();
    counters_.logonsFailed.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: logon failed for %s (%s)", idOf(session),
                printableForLog(state.loginId).c_str(), why);
    state.phase = LogonPhase::kConnected;
    state.challenge = {};
    ++state.failedLogons;
    reply(session, makeLogonReply(result, nullptr, 0, clock_));
    if (state.failedLogons >= config_.maxFailedLogons) {
        session.closeAfterFlush("too many failed logons");
    }
}

// OP_CS_LOGON_PROOF: 20 bytes of proof.
void LogonService::onLogonProof(Session& session, CPacket& packet) {
    LogonProof received{};
    packet.read(received.data(), static_cast<std::uint32_t>(received.size()));

    auto& state = session.state();
    if (state.phase != LogonPhase::kChallengeSent) {
        engine::log("session %llu: logon proof without a challenge, ignored", idOf(session));
        return;
    }
    // Read again: the account may have changed (or gone) since the challenge.
    const auto account = store_.findByLoginId(state.loginId);
    if (!account || account->userId != state.userId) {
        failLogon(session, kLogonWrongIdOrPassword, "account gone");
        return;
    }
    const LogonProof expected = computeLogonProof(state.challenge, account->logonSecret);
    if (!logonProofMatches(expected, received)) {
        failLogon(session, kLogonWrongIdOrPassword, "wrong password");
        return;
    }
    kickOlderSession(account->userId, session);
    state.phase = LogonPhase::kLoggedIn;
    state.challenge = {};
    state.failedLogons = 0;
    loggedIn_[account->userId] = session.weak_from_this();
    counters_.logonsSucceeded.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: logon ok for %s (user %u)", idOf(session),
                printableForLog(state.loginId).c_str(), account->userId);
    reply(session, makeLogonReply(kResultOk, &*account, config_.freeRefillLimit, clock_));
}

// OP_SC_KICK_NOTICE to the older session: int32 reason.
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
    older->state().phase = LogonPhase::kKicked;
    CPacket notice(OP_SC_KICK_NOTICE);
    notice.append<std::int32_t>(kKickLoggedInElsewhere);
    reply(*older, notice);
    counters_.kicks.fetch_add(1, std::memory_order_relaxed);
    engine::log("session %llu: kicked, user %u logged in again on session %llu", idOf(*older),
                userId, idOf(newer));
    older->closeAfterFlush("logged in elsewhere");
}

void LogonService::onSessionClosed(Session& session) {
    const auto found = loggedIn_.find(session.state().userId);
    if (found != loggedIn_.end() && found->second.lock().get() == &session) {
        loggedIn_.erase(found);
    }
}

// OP_CS_ENTER_GAME: int32 game kind. Reply OP_SC_ENTER_GAME: uint8 result.
void LogonService::onEnterGame(Session& session, CPacket& packet) {
    const auto gameKind = packet.read<std::int32_t>();
    const bool known = isKnownGameKind(gameKind);
    if (known) {
        session.state().gameKind = gameKind;
    }
    CPacket answer(OP_SC_ENTER_GAME);
    answer.append<std::uint8_t>(known ? kResultOk : kGameServerFailure);
    reply(session, answer);
}

// OP_CS_CHANGE_GAME: int32 game kind, int32 channel. Reply OP_SC_CHANGE_GAME: uint8 result.
void LogonService::onChangeGame(Session& session, CPacket& packet) {
    const auto gameKind = packet.read<std::int32_t>();
    const auto channel = packet.read<std::int32_t>();
    const bool known = isKnownChannel(gameKind, channel);
    if (known) {
        session.state().gameKind = gameKind;
        session.state().channel = channel;
    }
    CPacket answer(OP_SC_CHANGE_GAME);
    answer.append<std::uint8_t>(known ? kResultOk : kGameServerFailure);
    reply(session, answer);
}

// OP_CS_MEMBER_ID_CHECK: string login ID.
// Reply OP_SC_MEMBER_CHECK: uint8 result, 0 when the ID cannot be had (taken or not a valid
// sign-up ID), else free.
void LogonService::onMemberIdCheck(Session& session, CPacket& packet) {
    std::string loginId;
    packet >> loginId;
    const bool free = isValidSignUpLoginId(loginId) && !store_.loginIdExists(loginId);
    CPacket answer(OP_SC_MEMBER_CHECK);
    answer.append<std::uint8_t>(free ? kNameFree : kNameInUse);
    reply(session, answer);
}

// OP_CS_PRESENT_NICK_CHECK: string nickname.
// Reply OP_SC_PRESENT_NICK_CHECK: uint8 result, 0 when a player has that nickname, else 1.
// The sign-up dialog and the present dialog both ask this; each reads the answer its own way,
// so it says only whether the name is in use.
void LogonService::onNicknameCheck(Session& session, CPacket& packet) {
    std::string nickname;
    packet >> nickname;
    CPacket answer(OP_SC_PRESENT_NICK_CHECK);
    answer.append<std::uint8_t>(store_.nicknameExists(nickname) ? kNameInUse : kNameFree);
    reply(session, answer);
}

// OP_CS_MEMBER_SPONSOR_CHECK: string sponsor name.
// Reply OP_SC_MEMBER_CHECK: uint8 result, 0 when found. No sponsors are kept yet.
void LogonService::onSponsorCheck(Session& session, CPacket& packet) {
    std::string sponsor;
    packet >> sponsor;
    CPacket answer(OP_SC_MEMBER_CHECK);
    answer.append<std::uint8_t>(kSponsorNotFound);
    reply(session, answer);
}

// OP_CS_MEMBER_JOIN: string ID, string nickname, string password, string phone; after a
// confirmed sponsor also string sponsor, string WeChat ID, string e-mail.
// Reply OP_SC_MEMBER_JOIN: uint8 result, 0 refused (the client says the ID is taken), else
// registered.
void LogonService::onMemberJoin(Session& session, CPacket& packet) {
    std::string loginId;
    std::string nickname;
    std::string password;
    std::string phone;
    packet >> loginId >> nickname >> password >> phone;
    // The sponsor fields, when present, are read and dropped: there are no sponsors yet.

    if (session.state().phase == LogonPhase::kLoggedIn ||
        session.state().phase == LogonPhase::kKicked) {
        engine::log("session %llu: sign-up while logged in, ignored", idOf(session));
        return;
    }
    std::uint8_t result = kSignUpRefused;
    if (!isValidSignUp({loginId, nickname, password, phone})) {
        engine::log("session %llu: sign-up of %s refused (fields break the rules)", idOf(session),
                    printableForLog(loginId).c_str());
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
            result = kSignUpDone;
            counters_.signUps.fetch_add(1, std::memory_order_relaxed);
            engine::log("session %llu: signed up %s", idOf(session),
                        printableForLog(loginId).c_str());
        } else {
            engine::log("session %llu: sign-up of %s refused (%s taken)", idOf(session),
                        printableForLog(loginId).c_str(),
                        created == CreateAccountResult::kLoginIdTaken ? "ID" : "nickname");
        }
    }
    CPacket answer(OP_SC_MEMBER_JOIN);
    answer.append<std::uint8_t>(result);
    reply(session, answer);
}

}  // namespace pelora::server
