// The main controller's global message handler: every received message, after the current
// screen has read what it wanted from it (one shared read position). The route table names the
// handler of each opcode; each handler reads its message whole through the message layer (a
// malformed message is logged and dropped there), then checks, then acts.

#include <algorithm>
#include <array>

#include "app/game_main.h"
#include "net/opcodes.h"
#include "net/packet.h"

std::span<const CGameMain::GlobalRoute> CGameMain::globalRoutes() {
    static constexpr auto kRoutes = std::to_array<GlobalRoute>({
        // Logon and account.
        {OP_SC_LOGON_CHALLENGE, &CGameMain::On_LogonChallenge},
        {OP_SC_LOGON_PROOF, &CGameMain::On_LogonProof},
        {OP_SC_CHAT, &CGameMain::On_Chat},
        {OP_SC_UNUSED_60, &CGameMain::On_Unnamed60},
        {OP_SC_KICK_NOTICE, &CGameMain::On_KickNotice},
        {OP_SC_CHANGE_GAME, &CGameMain::On_ChangeGame},
        {OP_SC_ENTER_GAME, &CGameMain::On_EnterGame},
        {OP_SC_EXTRA_INFO, &CGameMain::On_ExtraInfo},
        {OP_SC_INPUT_ENABLE, &CGameMain::On_InputEnable},

        // Rooms.
        {OP_SC_MAKE_ROOM, &CGameMain::On_MakeRoom},
        {OP_SC_JOIN_ROOM, &CGameMain::On_JoinRoom},
        {OP_SC_MOVE_ROOM, &CGameMain::On_MoveRoom},

        // Economy.
        {OP_SC_JACKPOT_TABLE, &CGameMain::On_JackpotTable},
        {OP_SC_INAPP_BUY, &CGameMain::On_InAppBuy},
        {OP_SC_INAPP_PAYLOAD_CHECK, &CGameMain::On_InAppPayloadCheck},
        {OP_SC_EXCHANGE_RESULT, &CGameMain::On_ExchangeResult},
        {OP_SC_EXCHANGE_RESULT_2, &CGameMain::On_ExchangeResult},
        {OP_SC_INAPP_KEY, &CGameMain::On_InAppKey},
        {OP_SC_MAIL_LIST, &CGameMain::On_MailList},
        {OP_SC_PRESENT_NICK_CHECK, &CGameMain::On_NameCheck},
        {OP_SC_MEMBER_CHECK, &CGameMain::On_NameCheck},
        {OP_SC_SEND_PRESENT, &CGameMain::On_SendPresent},
        {OP_SC_ACCEPT_PRESENT, &CGameMain::On_AcceptPresent},
        {OP_SC_MEMBER_JOIN, &CGameMain::On_MemberJoin},
        {OP_SC_BUY_RESULT, &CGameMain::On_BuyResult},
        {OP_SC_DEPOSIT_REQUEST, &CGameMain::On_DepositRequest},
        // OP_SC_VERSION_CHECK and OP_SC_MAIN_URL belong to the loading screen; 235 carries
        // nothing to act on.
    });
    return kRoutes;
}

void CGameMain::DispatchGlobal(CPacket& packet) {
    const std::span<const GlobalRoute> routes = globalRoutes();
    const auto route = std::find_if(routes.begin(), routes.end(), [&](const GlobalRoute& r) {
        return r.opcode == packet.opcode();
    });
    if (route != routes.end()) {
        (this->*route->handler)(packet);
    }
}

void CGameMain::On_InputEnable(CPacket&) {
    SetInputEnable(true);
}
