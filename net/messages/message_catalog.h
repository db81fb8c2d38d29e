#pragma once
// Every message the message layer knows, by opcode: the wire trace and the dissector decode
// through it.

#include <string>

#include "net/packet.h"

// "OP_SC_LOGON_PROOF result=0 nickname=\"demo\" ..." for a known message (secrets masked,
// " (malformed)" at the end when it does not read); the opcode's name (or number) and a hex dump
// of the payload for one without a layout here.
std::string describeMessage(const CPacket& packet);

// Whether the opcode has a layout in the catalogue.
bool hasMessageLayout(uint16_t opcode);
