#pragma once
// Texts for logs and the wire trace: bytes as hex, received strings as quoted printable text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// "0a 1b ff", at most `maxBytes` of them, then "... (N bytes)" when there are more.
std::string hexDump(const uint8_t* bytes, std::size_t size, std::size_t maxBytes);

// The text in double quotes: printable ASCII as it is, every other byte (EUC-KR, control bytes,
// quotes and backslashes) as \xNN, so a peer's bytes cannot forge a log line.
std::string quotedText(std::string_view text);
