#pragma once
// The connection and logon messages: version check, the challenge and proof, the logon result,
// the kick notice, entering and changing the game, the extra information, the chat line, the
// unnamed message 60 and the input switch.

#include <array>
#include <cstdint>
#include <string>

#include "net/logon_proof.h"
#include "net/messages/field_limits.h"
#include "net/messages/message.h"
#include "net/opcodes.h"

PELORA_EMPTY_MESSAGE(PingRequest, OP_CS_PING);
PELORA_EMPTY_MESSAGE(VersionCheckRequest, OP_CS_VERSION_CHECK);
PELORA_EMPTY_MESSAGE(InputEnableNotice, OP_SC_INPUT_ENABLE);

// int32 required client version
struct VersionCheckReply {
    PELORA_MESSAGE(VersionCheckReply, OP_SC_VERSION_CHECK)
    int32_t requiredVersion = 0;
    template <class V>
    void fields(V& v) {
        v("required_version", requiredVersion);
    }
};

// string URL (the main web page; the client checks the version again after it)
struct MainUrlNotice {
    PELORA_MESSAGE(MainUrlNotice, OP_SC_MAIN_URL)
    std::string url;
    template <class V>
    void fields(V& v) {
        v.text("url", url, limits::kUrl);
    }
};

// string login ID, int32 1, int32 0
struct LogonRequest {
    PELORA_MESSAGE(LogonRequest, OP_CS_LOGON)
    std::string loginId;
    int32_t first = 1;
    int32_t second = 0;
    template <class V>
    void fields(V& v) {
        v.text("login_id", loginId, limits::kLoginId);
        v("first", first);
        v("second", second);
    }
};

// uint8 result; when the result is 0: uint8[4] challenge (hashed exactly as it arrived)
struct LogonChallengeReply {
    PELORA_MESSAGE(LogonChallengeReply, OP_SC_LOGON_CHALLENGE)
    uint8_t result = 0;
    LogonChallenge challenge{};
    template <class V>
    void fields(V& v) {
        v("result", result);
        if (result == 0) {
            v.secretBytes("challenge", challenge);
        }
    }
};

// uint8[20] proof
struct LogonProofRequest {
    PELORA_MESSAGE(LogonProofRequest, OP_CS_LOGON_PROOF)
    LogonProof proof{};
    template <class V>
    void fields(V& v) {
        v.secretBytes("proof", proof);
    }
};

// uint8 result, string nickname (EUC-KR), int64 money, uint8 room-password restriction,
// int64 safe balance, int32 premium level, uint32 user id, int32 spare, int64 free-refill limit.
// Every field goes out whatever the result.
struct LogonReply {
    PELORA_MESSAGE(LogonReply, OP_SC_LOGON_PROOF)
    uint8_t result = 0;
    std::string nickname;
    int64_t money = 0;
    uint8_t roomPasswordRestriction = 0;
    int64_t safeMoney = 0;
    int32_t premiumLevel = 0;
    uint32_t userId = 0;
    int32_t spare = 0;
    int64_t freeRefillLimit = 0;
    template <class V>
    void fields(V& v) {
        v("result", result);
        v.text("nickname", nickname, limits::kNickname);
        v("money", money);
        v("room_password_restriction", roomPasswordRestriction);
        v("safe_money", safeMoney);
        v("premium_level", premiumLevel);
        v("user_id", userId);
        v("spare", spare);
        v("free_refill_limit", freeRefillLimit);
    }
};

// int32 reason
struct KickNotice {
    PELORA_MESSAGE(KickNotice, OP_SC_KICK_NOTICE)
    int32_t reason = 0;
    template <class V>
    void fields(V& v) {
        v("reason", reason);
    }
};

// int32 game kind
struct EnterGameRequest {
    PELORA_MESSAGE(EnterGameRequest, OP_CS_ENTER_GAME)
    int32_t gameKind = 0;
    template <class V>
    void fields(V& v) {
        v("game_kind", gameKind);
    }
};

// int32 game kind, int32 channel
struct ChangeGameRequest {
    PELORA_MESSAGE(ChangeGameRequest, OP_CS_CHANGE_GAME)
    int32_t gameKind = 0;
    int32_t channel = 0;
    template <class V>
    void fields(V& v) {
        v("game_kind", gameKind);
        v("channel", channel);
    }
};

// uint8 result: the replies of several requests that carry nothing else.
template <uint16_t Opcode>
struct ResultReply {
    PELORA_MESSAGE(ResultReply, Opcode)
    uint8_t result = 0;
    template <class V>
    void fields(V& v) {
        v("result", result);
    }
};

using EnterGameReply = ResultReply<OP_SC_ENTER_GAME>;
using ChangeGameReply = ResultReply<OP_SC_CHANGE_GAME>;

PELORA_EMPTY_MESSAGE(ExtraInfoQuery, OP_CS_EXTRA_INFO_QUERY);

// string link text 1, string link text 2 (the operator's bank details), string link text 3
// (a chat-app id)
struct ExtraInfo {
    PELORA_MESSAGE(ExtraInfo, OP_SC_EXTRA_INFO)
    std::array<std::string, 3> linkTexts;
    template <class V>
    void fields(V& v) {
        v.text("link_1", linkTexts[0], limits::kLinkText);
        v.text("link_2", linkTexts[1], limits::kLinkText);
        v.text("link_3", linkTexts[2], limits::kLinkText);
    }
};

// uint8 kind, string text (EUC-KR); when the kind is 0 or 1: string sender (EUC-KR)
struct ChatLine {
    PELORA_MESSAGE(ChatLine, OP_SC_CHAT)
    uint8_t kind = 0;
    std::string text;
    std::string sender;
    bool hasSender() const { return kind == 0 || kind == 1; }
    template <class V>
    void fields(V& v) {
        v("kind", kind);
        v.text("text", text, limits::kChatText);
        if (hasSender()) {
            v.text("sender", sender, limits::kNickname);
        }
    }
};

// uint8, int64, string, uint8, int64, int64, string: read whole and ignored.
struct Unnamed60 {
    PELORA_MESSAGE(Unnamed60, OP_SC_UNUSED_60)
    uint8_t a = 0;
    int64_t b = 0;
    std::string c;
    uint8_t d = 0;
    int64_t e = 0;
    int64_t f = 0;
    std::string g;
    template <class V>
    void fields(V& v) {
        v("a", a);
        v("b", b);
        v.text("c", c, limits::kFramePayload);
        v("d", d);
        v("e", e);
        v("f", f);
        v.text("g", g, limits::kFramePayload);
    }
};
