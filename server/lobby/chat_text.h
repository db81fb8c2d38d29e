#pragma once
// Chat text is relayed as the bytes the client sent (EUC-KR); a line over the limit is cut,
// never in the middle of a two-byte character.

#include <cstddef>
#include <string>
#include <string_view>

namespace pelora::server {

// The longest prefix of `text` that is at most `maxBytes` long and ends on a character
// boundary: a byte from 0x81 up leads a two-byte character (EUC-KR and its extension).
std::string cutChatText(std::string_view text, std::size_t maxBytes);

}  // namespace pelora::server
