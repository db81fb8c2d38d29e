#pragma once
// Login IDs and nicknames come from the wire; before they reach a log line, bytes that could
// break the line or fool a terminal are shown as \xNN.

#include <string>
#include <string_view>

namespace pelora::server {

std::string printableForLog(std::string_view text, std::size_t maxBytes = 64);

}  // namespace pelora::server
