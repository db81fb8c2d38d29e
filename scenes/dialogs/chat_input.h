#pragma once
// What a typed chat line asks for: "/n text" sends a notice of kind 3, "/g text" one of kind 4
// (the command's three characters dropped); everything else, other commands included, is
// plain chat of kind 0 with the text as typed.

#include <cstdint>
#include <string>

struct ChatInput {
    uint8_t kind = 0;
    std::string text;
    bool operator==(const ChatInput&) const = default;
};

ChatInput parseChatInput(const std::string& typed);
