#pragma once
// Every message the message layer knows, by opcode: the wire trace and the dissector decode
// through it.

#include <string>
#include <vector>

#include "net/packet.h"

// "OP_SC_LOGON_PROOF result=0 nickname=\"demo\" ..." for a known message (secrets masked,
// " (malformed)" at the end when it does not read); the opcode's name (or number) and a hex dump
// of the payload for one without a layout here.
std::string describeMessage(const CPacket& packet);

// Whether the opcode has a layout in the catalogue.
bool hasMessageLayout(uint16_t opcode);

// The opcodes with a layout, in catalogue order.
std::vector<uint16_t> messageLayoutOpcodes();

// Reads the packet with its opcode's layout and, when it reads, writes the message out, reads
// that back and writes it again: false when the written message does not read or the two writes
// differ. True when there is nothing to compare (no layout, or the packet does not read).
bool messageRewritesStably(const CPacket& packet);
