// The logon and account messages of the main controller: the challenge and its SHA-1 proof,
// the logon result and the requests that follow it, the kick notice, the change-game and
// enter-game replies, the extra information, the chat line and the unnamed message 60.

#include <span>

#include "app/game_main.h"
#include "app/global_message_texts.h"
#include "net/logon_proof.h"
#include "app/scene_ids.h"
#include "app/text/message_catalogue.h"
#include "engine/base/log.h"
#include "engine/platform/user_settings.h"
#include "net/opcodes.h"
#include "net/packet.h"

namespace {

// One row of a result table: the box a result shows and whether input comes back with it.
struct ResultNotice {
    int result;
    std::string_view text;
    int32_t okId;
    bool enablesInput;
};

const ResultNotice* findNotice(std::span<const ResultNotice> table, int result) {
    for (const ResultNotice& row : table) {
        if (row.result == result) {
            return &row;
        }
    }
    return nullptr;
}

std::string_view wrongIdOrPassword() {
    return shownMessage(kMsgWrongIdOrPassword);
}

}  // namespace

void CGameMain::showNotice(const std::string& text, int32_t okId) {
    GameMessageBox(text, 0, okId, kGuiEventNoCancel, nullptr);
}

// OP_SC_LOGON_CHALLENGE
//   uint8  result
//   when the result is 0:
//   uint8[4] challenge (hashed exactly as it arrived)
void CGameMain::On_LogonChallenge(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    if (result == 0) {
        LogonChallenge challenge{};
        packet.read(challenge.data(), static_cast<uint32_t>(challenge.size()));

        // 20 bytes of proof; input stays disabled until the logon result.
        const LogonProof proof = computeLogonProof(challenge, m_LoginID, m_LoginPassword);
        CPacket reply(OP_CS_LOGON_PROOF);
        reply.append(proof.data(), static_cast<uint32_t>(proof.size()));
        SendPacket(reply);
        return;
    }

    const ResultNotice table[] = {
        {1, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {2, kTextMemberWithdrawn, kGuiEventNone, true},
        {3, wrongIdOrPassword(), kGuiEventEndApp, true},
        {4, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {5, shownMessage(kMsgDuplicateLogin), kGuiEventEndApp, false},
        {6, kTextWrongIdOrPassword, kGuiEventNone, true},
        {8, shownMessage(kMsgNotOperatingHours), kGuiEventEndApp, false},
        {11, kTextUpdateToEnter, kGuiEventEndApp, false},
    };
    if (const ResultNotice* notice = findNotice(table, result)) {
        showNotice(std::string(notice->text), notice->okId);
        if (notice->enablesInput) {
            SetInputEnable(true);
        }
    }
}

// OP_SC_LOGON_PROOF
//   uint8  result
//   string nickname (EUC-KR)
//   int64  money
//   uint8  room-password restriction
//   int64  safe balance
//   int32  premium level
//   uint32 user id
//   int32  spare
//   int64  free-refill limit
// Every field is read (and kept) whatever the result; the server always sends them all.
void CGameMain::On_LogonProof(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    std::string nickname;
    packet >> nickname;
    const int64_t money = packet.read<int64_t>();
    const uint8_t passwordRestriction = packet.read<uint8_t>();
    const int64_t safeMoney = packet.read<int64_t>();
    const int32_t premiumLevel = packet.read<int32_t>();
    const uint32_t userId = packet.read<uint32_t>();
    const int32_t spare = packet.read<int32_t>();
    const int64_t freeRefillLimit = packet.read<int64_t>();

    My_Infomation.nickname = std::move(nickname);
    My_Infomation.money = money;
    m_RoomPasswordRestriction = passwordRestriction;
    My_Infomation.safeMoney = safeMoney;
    My_Infomation.premiumLevel = premiumLevel;
    My_Infomation.userId = userId;
    My_Infomation.spareValue = spare;
    m_FreeRefillLimit = freeRefillLimit;

    if (result == 0 || result == 16) {
        On_LogonSuccess(result == 0);
        return;
    }

    const ResultNotice table[] = {
        {1, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {2, kTextMemberWithdrawn, kGuiEventNone, true},
        {3, kTextAccountSuspended, kGuiEventNone, true},
        {4, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {5, shownMessage(kMsgDuplicateLogin), kGuiEventEndApp, true},
        {6, kTextWrongIdOrPassword, kGuiEventNone, true},
        {8, shownMessage(kMsgNotOperatingHours), kGuiEventEndApp, false},
        {9, shownMessage(kMsgConnectFailed), kGuiEventEndApp, false},
    };
    if (const ResultNotice* notice = findNotice(table, result)) {
        showNotice(std::string(notice->text), notice->okId);
        if (notice->enablesInput) {
            SetInputEnable(true);
        }
    }
}

void CGameMain::On_LogonSuccess(bool enterGame) {
    engine::log("OP_SC_LOGON_PROOF : SUCCESS");
    m_LoggedIn = 1;

    if (enterGame) {
        if (m_GameKind == kGameHoldem) {
            // At once: the logon screen is done with this message (its own handler has
            // returned before the global one runs), so replacing it here is safe.
            changeScene(kSceneChannel);
        }
        // int32 game kind
        CPacket enter(OP_CS_ENTER_GAME);
        enter.append<int32_t>(m_GameKind);
        SendPacket(enter);
    }

    m_EffectOff = engine::UserSettings::instance().getBoolForKey("Effect", true) ? 0 : 1;

    // Input stays disabled: the channel screen gives it back once it is built.
    sendPostLogonRequests();
}

void CGameMain::sendPostLogonRequests() {
    CPacket cash(OP_CS_CASH_QUERY);
    SendPacket(cash);
    CPacket silver(OP_CS_SILVER_QUERY);
    SendPacket(silver);
    if (My_Infomation.premiumLevel > 0) {
        CPacket premium(OP_CS_PREMIUM_QUERY);
        SendPacket(premium);
    }
    // int32 edition id, int32 game kind
    CPacket inAppKey(OP_CS_INAPP_KEY_QUERY);
    inAppKey.append<int32_t>(m_EditionId);
    inAppKey.append<int32_t>(m_GameKind);
    SendPacket(inAppKey);
    if (m_EditionId == 0) {
        CPacket extraInfo(OP_CS_EXTRA_INFO_QUERY);
        SendPacket(extraInfo);
    }
}

// OP_SC_KICK_NOTICE
//   int32 reason
void CGameMain::On_KickNotice(CPacket& packet) {
    const int32_t reason = packet.read<int32_t>();
    if (reason == 5) {
        showNotice(std::string(shownMessage(kMsgLoggedInElsewhere)), kGuiEventEndApp);
    } else if (reason == 9) {
        showNotice(std::string(shownMessage(kMsgConnectFailed)), kGuiEventEndApp);
    }
}

// The change-game and enter-game replies share their results; only the OK of result 17
// differs (the change-game reply goes back to the channel screen).
void CGameMain::answerGameReply(uint8_t result, int32_t closedRoomsOkId) {
    switch (result) {
        case 0:
            // The screen that asked moves on by itself.
            return;
        case 8:
            showNotice(std::string(shownMessage(kMsgNotOperatingHours)), kGuiEventEndApp);
            break;
        case 17:
            showNotice(std::string(shownMessage(kMsgPokerRoomsClosed)), closedRoomsOkId);
            break;
        default:
            showNotice(std::string(shownMessage(kMsgConnectFailed)), kGuiEventEndApp);
            break;
    }
    SetInputEnable(true);
}

// OP_SC_CHANGE_GAME
//   uint8 result
void CGameMain::On_ChangeGame(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    answerGameReply(result, kGuiEventGoChannel);
}

// OP_SC_ENTER_GAME
//   uint8 result
void CGameMain::On_EnterGame(CPacket& packet) {
    const uint8_t result = packet.read<uint8_t>();
    answerGameReply(result, kGuiEventNone);
}

// OP_SC_EXTRA_INFO
//   string link text 1
//   string link text 2 (the operator's bank details)
//   string link text 3 (a chat-app id)
void CGameMain::On_ExtraInfo(CPacket& packet) {
    std::array<std::string, 3> texts;
    for (std::string& text : texts) {
        packet >> text;
    }
    m_LinkTexts = std::move(texts);
}

// OP_SC_CHAT
//   uint8  kind
//   string text (EUC-KR)
//   when the kind is 0 or 1:
//   string sender (EUC-KR)
void CGameMain::On_Chat(CPacket& packet) {
    const uint8_t kind = packet.read<uint8_t>();
    std::string text;
    packet >> text;
    std::string sender;
    const bool hasSender = kind == 0 || kind == 1;
    if (hasSender) {
        packet >> sender;
    }

    if (kind == 4) {
        showNotice(text, kGuiEventNone);
    }
    addChatMessage(text, kind, hasSender ? &sender : nullptr);
}

// Message 60
//   uint8, int64, string, uint8, int64, int64, string
// Read whole and ignored.
void CGameMain::On_Unnamed60(CPacket& packet) {
    packet.read<uint8_t>();
    packet.read<int64_t>();
    std::string first;
    packet >> first;
    packet.read<uint8_t>();
    packet.read<int64_t>();
    packet.read<int64_t>();
    std::string second;
    packet >> second;
}
