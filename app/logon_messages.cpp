// The logon and account messages of the main controller: the challenge and its SHA-1 proof,
// the logon result and the requests that follow it, the kick notice, the change-game and
// enter-game replies, the extra information, the chat line and the unnamed message 60.

#include "net/messages/logon_messages.h"

#include <span>

#include "app/game_main.h"
#include "app/global_message_texts.h"
#include "app/scene_ids.h"
#include "app/stored_options.h"
#include "app/text/message_catalogue.h"
#include "engine/base/log.h"
#include "engine/platform/user_settings.h"
#include "net/logon_proof.h"
#include "net/messages/account_messages.h"
#include "net/messages/result_codes.h"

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

void CGameMain::On_LogonChallenge(CPacket& packet) {
    const std::optional<LogonChallengeReply> reply = LogonChallengeReply::read(packet);
    if (!reply) {
        return;
    }
    const uint8_t result = reply->result;
    if (result == result::kOk) {
        // 20 bytes of proof; input stays disabled until the logon result.
        SendPacket(
            LogonProofRequest{computeLogonProof(reply->challenge, m_LoginID, m_LoginPassword)});
        return;
    }

    const ResultNotice table[] = {
        {result::kLogonWrongIdOrPassword, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {result::kLogonMemberWithdrawn, kTextMemberWithdrawn, kGuiEventNone, true},
        {result::kLogonAccountSuspended, wrongIdOrPassword(), kGuiEventEndApp, true},
        {result::kLogonWrongIdOrPasswordAgain, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {result::kLogonDuplicate, shownMessage(kMsgDuplicateLogin), kGuiEventEndApp, false},
        {result::kLogonIdOrPasswordDiffers, kTextWrongIdOrPassword, kGuiEventNone, true},
        {result::kNotOperatingHours, shownMessage(kMsgNotOperatingHours), kGuiEventEndApp, false},
        {result::kLogonUpdateRequired, kTextUpdateToEnter, kGuiEventEndApp, false},
    };
    if (const ResultNotice* notice = findNotice(table, result)) {
        showNotice(std::string(notice->text), notice->okId);
        if (notice->enablesInput) {
            SetInputEnable(true);
        }
    }
}

// Every field is kept whatever the result; the server always sends them all.
void CGameMain::On_LogonProof(CPacket& packet) {
    std::optional<LogonReply> reply = LogonReply::read(packet);
    if (!reply) {
        return;
    }
    const uint8_t result = reply->result;
    My_Infomation.nickname = std::move(reply->nickname);
    My_Infomation.money = reply->money;
    m_RoomPasswordRestriction = reply->roomPasswordRestriction;
    My_Infomation.safeMoney = reply->safeMoney;
    My_Infomation.premiumLevel = reply->premiumLevel;
    My_Infomation.userId = reply->userId;
    My_Infomation.spareValue = reply->spare;
    m_FreeRefillLimit = reply->freeRefillLimit;

    if (result == result::kOk || result == result::kLogonOkStayOutside) {
        On_LogonSuccess(result == result::kOk);
        return;
    }

    const ResultNotice table[] = {
        {result::kLogonWrongIdOrPassword, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {result::kLogonMemberWithdrawn, kTextMemberWithdrawn, kGuiEventNone, true},
        {result::kLogonAccountSuspended, kTextAccountSuspended, kGuiEventNone, true},
        {result::kLogonWrongIdOrPasswordAgain, wrongIdOrPassword(), kGuiEventGoLogin, true},
        {result::kLogonDuplicate, shownMessage(kMsgDuplicateLogin), kGuiEventEndApp, true},
        {result::kLogonIdOrPasswordDiffers, kTextWrongIdOrPassword, kGuiEventNone, true},
        {result::kNotOperatingHours, shownMessage(kMsgNotOperatingHours), kGuiEventEndApp, false},
        {result::kServerFailure, shownMessage(kMsgConnectFailed), kGuiEventEndApp, false},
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
        SendPacket(EnterGameRequest{m_GameKind});
    }

    m_EffectOff = engine::UserSettings::instance().getBoolForKey("Effect", true) ? 0 : 1;
    readStoredOptions(*this);

    // Input stays disabled: the channel screen gives it back once it is built.
    sendPostLogonRequests();
}

void CGameMain::sendPostLogonRequests() {
    SendPacket(CashQuery{});
    SendPacket(SilverQuery{});
    if (My_Infomation.premiumLevel > 0) {
        SendPacket(PremiumQuery{});
    }
    SendPacket(InAppKeyQuery{m_EditionId, m_GameKind});
    if (m_EditionId == 0) {
        SendPacket(ExtraInfoQuery{});
    }
}

void CGameMain::On_KickNotice(CPacket& packet) {
    const std::optional<KickNotice> notice = KickNotice::read(packet);
    if (!notice) {
        return;
    }
    if (notice->reason == kick_reason::kLoggedInElsewhere) {
        showNotice(std::string(shownMessage(kMsgLoggedInElsewhere)), kGuiEventEndApp);
    } else if (notice->reason == kick_reason::kServerFailure) {
        showNotice(std::string(shownMessage(kMsgConnectFailed)), kGuiEventEndApp);
    }
}

// The change-game and enter-game replies share their results; only the OK of result 17
// differs (the change-game reply goes back to the channel screen).
void CGameMain::answerGameReply(uint8_t result, int32_t closedRoomsOkId) {
    switch (result) {
        case result::kOk:
            // The screen that asked moves on by itself.
            return;
        case result::kNotOperatingHours:
            showNotice(std::string(shownMessage(kMsgNotOperatingHours)), kGuiEventEndApp);
            break;
        case result::kPokerRoomsClosed:
            showNotice(std::string(shownMessage(kMsgPokerRoomsClosed)), closedRoomsOkId);
            break;
        default:
            showNotice(std::string(shownMessage(kMsgConnectFailed)), kGuiEventEndApp);
            break;
    }
    SetInputEnable(true);
}

void CGameMain::On_ChangeGame(CPacket& packet) {
    if (const auto reply = ChangeGameReply::read(packet)) {
        answerGameReply(reply->result, kGuiEventGoChannel);
    }
}

void CGameMain::On_EnterGame(CPacket& packet) {
    if (const auto reply = EnterGameReply::read(packet)) {
        answerGameReply(reply->result, kGuiEventNone);
    }
}

void CGameMain::On_ExtraInfo(CPacket& packet) {
    if (std::optional<ExtraInfo> info = ExtraInfo::read(packet)) {
        m_LinkTexts = std::move(info->linkTexts);
    }
}

void CGameMain::On_Chat(CPacket& packet) {
    std::optional<ChatLine> line = ChatLine::read(packet);
    if (!line) {
        return;
    }
    if (line->kind == 4) {
        showNotice(line->text, kGuiEventNone);
    }
    addChatMessage(line->text, line->kind, line->hasSender() ? &line->sender : nullptr);
}

// Read whole and ignored.
void CGameMain::On_Unnamed60(CPacket& packet) {
    Unnamed60::read(packet);
}
