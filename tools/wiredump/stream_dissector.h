#pragma once
// Decodes a captured byte stream of the game protocol (one direction of a connection, as it
// travelled: frame headers and scrambled payloads) into one line per message, field by field,
// through the same message layer that the client and the server use.

#include <cstdint>
#include <string>
#include <vector>

#include "net/scrambler.h"

struct DissectedStream {
    std::vector<std::string> lines;  // "#0 OP_CS_LOGON login_id=\"demo01\" first=1 second=0"
    std::size_t trailingBytes = 0;   // an incomplete frame at the end of the capture
    bool oversizedFrame = false;     // a header announced more than a frame may carry
};

DissectedStream dissectStream(const std::vector<uint8_t>& bytes, const ScramblerKey& key);
