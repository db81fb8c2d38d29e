#pragma once
// The wire trace (--trace-wire on the client and the server): every frame sent or received,
// decoded field by field through the message layer, one log line each. Passwords, proofs and
// store payloads are masked by the messages themselves.

#include "net/packet.h"

enum class WireDirection { kSent, kReceived };

void setWireTraceEnabled(bool enabled);
bool wireTraceEnabled();

// Logs "wire > OP_CS_LOGON login_id=..." (sent) or "wire < ..." (received) when the trace is on.
void traceWire(WireDirection direction, const CPacket& packet);
