#pragma once
// The account's balances and the sign-up: cash, silver and premium queries and their replies,
// the store key, the name checks and the sign-up itself.

#include <cstdint>
#include <string>

#include "net/messages/field_limits.h"
#include "net/messages/logon_messages.h"
#include "net/messages/message.h"
#include "net/opcodes.h"

PELORA_EMPTY_MESSAGE(CashQuery, OP_CS_CASH_QUERY);
PELORA_EMPTY_MESSAGE(SilverQuery, OP_CS_SILVER_QUERY);
PELORA_EMPTY_MESSAGE(PremiumQuery, OP_CS_PREMIUM_QUERY);

// int64 balance: the replies that carry one balance.
template <uint16_t Opcode>
struct BalanceReply {
    PELORA_MESSAGE(BalanceReply, Opcode)
    int64_t amount = 0;
    template <class V>
    void fields(V& v) {
        v("amount", amount);
    }
};

using CashReply = BalanceReply<OP_SC_CASH>;
using SilverReply = BalanceReply<OP_SC_SILVER>;

// int32 premium level, float64 premium seconds left
struct PremiumReply {
    PELORA_MESSAGE(PremiumReply, OP_SC_PREMIUM)
    int32_t level = 0;
    double secondsLeft = 0;
    template <class V>
    void fields(V& v) {
        v("level", level);
        v("seconds_left", secondsLeft);
    }
};

// int32 edition id, int32 game kind
struct InAppKeyQuery {
    PELORA_MESSAGE(InAppKeyQuery, OP_CS_INAPP_KEY_QUERY)
    int32_t editionId = 0;
    int32_t gameKind = 0;
    template <class V>
    void fields(V& v) {
        v("edition_id", editionId);
        v("game_kind", gameKind);
    }
};

// string the store's public key
struct InAppKeyReply {
    PELORA_MESSAGE(InAppKeyReply, OP_SC_INAPP_KEY)
    std::string publicKey;
    template <class V>
    void fields(V& v) {
        v.text("public_key", publicKey, limits::kStoreText);
    }
};

// string name: the sign-up ID check, the nickname check (sign-up and present dialogs) and the
// sponsor check.
template <uint16_t Opcode>
struct NameCheckRequest {
    PELORA_MESSAGE(NameCheckRequest, Opcode)
    std::string name;
    template <class V>
    void fields(V& v) {
        v.text("name", name, limits::kNickname);
    }
};

using MemberIdCheckRequest = NameCheckRequest<OP_CS_MEMBER_ID_CHECK>;
using NicknameCheckRequest = NameCheckRequest<OP_CS_PRESENT_NICK_CHECK>;
using SponsorCheckRequest = NameCheckRequest<OP_CS_MEMBER_SPONSOR_CHECK>;

// The ID and sponsor checks answer with OP_SC_MEMBER_CHECK, the nickname check with its own.
using MemberCheckReply = ResultReply<OP_SC_MEMBER_CHECK>;
using NicknameCheckReply = ResultReply<OP_SC_PRESENT_NICK_CHECK>;

// string ID, string nickname, string password, string phone; when a sponsor has been
// confirmed: string sponsor, string WeChat ID, string e-mail
struct MemberJoinRequest {
    PELORA_MESSAGE(MemberJoinRequest, OP_CS_MEMBER_JOIN)
    std::string loginId;
    std::string nickname;
    std::string password;
    std::string phone;
    bool hasSponsor = false;
    std::string sponsor;
    std::string wechatId;
    std::string email;
    template <class V>
    void fields(V& v) {
        v.text("login_id", loginId, limits::kLoginId);
        v.text("nickname", nickname, limits::kNickname);
        v.secretText("password", password, limits::kPassword);
        v.text("phone", phone, limits::kPhone);
        if (v.tail(hasSponsor)) {
            v.text("sponsor", sponsor, limits::kNickname);
            v.text("wechat_id", wechatId, limits::kNickname);
            v.text("email", email, limits::kEmail);
        }
    }
};

// uint8 result (0 reads as "the ID is taken", every other value as a success)
using MemberJoinReply = ResultReply<OP_SC_MEMBER_JOIN>;
