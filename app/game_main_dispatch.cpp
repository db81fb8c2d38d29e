// The main controller's global message handler: every received message, after the current
// screen has read what it wanted from it (one shared read position). Each handler reads its
// fields, then checks, then acts; a message shorter than its layout throws CPacketException,
// which DispatchPacket catches, dropping the rest of that message.

#include "app/game_main.h"
#include "net/opcodes.h"
#include "net/packet.h"

void CGameMain::DispatchGlobal(CPacket& packet) {
    switch (packet.opcode()) {
        // The logon and account messages and the economy messages join here, one case each.
        default:
            break;
    }
}
