// The main controller's global message handler: every received message, after the current
// screen has read what it wanted from it (one shared read position). Each handler reads its
// fields, then checks, then acts; a message shorter than its layout throws CPacketException,
// which DispatchPacket catches, dropping the rest of that message.

#include "app/game_main.h"
#include "net/opcodes.h"
#include "net/packet.h"

void CGameMain::DispatchGlobal(CPacket& packet) {
    switch (packet.opcode()) {
        // Logon and account.
        case OP_SC_LOGON_CHALLENGE:
            On_LogonChallenge(packet);
            break;
        case OP_SC_LOGON_PROOF:
            On_LogonProof(packet);
            break;
        case OP_SC_CHAT:
            On_Chat(packet);
            break;
        case OP_SC_UNUSED_60:
            On_Unnamed60(packet);
            break;
        case OP_SC_KICK_NOTICE:
            On_KickNotice(packet);
            break;
        case OP_SC_CHANGE_GAME:
            On_ChangeGame(packet);
            break;
        case OP_SC_ENTER_GAME:
            On_EnterGame(packet);
            break;
        case OP_SC_EXTRA_INFO:
            On_ExtraInfo(packet);
            break;
        case OP_SC_INPUT_ENABLE:
            SetInputEnable(true);
            break;

        // Rooms.
        case OP_SC_MAKE_ROOM:
            On_MakeRoom(packet);
            break;
        case OP_SC_JOIN_ROOM:
            On_JoinRoom(packet);
            break;
        case OP_SC_MOVE_ROOM:
            On_MoveRoom(packet);
            break;

        // Economy.
        case OP_SC_JACKPOT_TABLE:
            On_JackpotTable(packet);
            break;
        case OP_SC_INAPP_BUY:
            On_InAppBuy(packet);
            break;
        case OP_SC_INAPP_PAYLOAD_CHECK:
            On_InAppPayloadCheck(packet);
            break;
        case OP_SC_EXCHANGE_RESULT:
        case OP_SC_EXCHANGE_RESULT_2:
            On_ExchangeResult(packet);
            break;
        case OP_SC_INAPP_KEY:
            On_InAppKey(packet);
            break;
        case OP_SC_MAIL_LIST:
            On_MailList(packet);
            break;
        case OP_SC_PRESENT_NICK_CHECK:
        case OP_SC_MEMBER_CHECK:
            On_NameCheck(packet);
            break;
        case OP_SC_SEND_PRESENT:
            On_SendPresent(packet);
            break;
        case OP_SC_ACCEPT_PRESENT:
            On_AcceptPresent(packet);
            break;
        case OP_SC_MEMBER_JOIN:
            On_MemberJoin(packet);
            break;
        case OP_SC_BUY_RESULT:
            On_BuyResult(packet);
            break;
        case OP_SC_DEPOSIT_REQUEST:
            On_DepositRequest();
            break;

        // OP_SC_VERSION_CHECK belongs to the loading screen; 235 carries nothing to act on.
        default:
            break;
    }
}
