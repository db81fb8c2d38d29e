#pragma once
// The server's messages the entry tests send, and readers for what the client sent.

#include <cstdint>
#include <string>
#include <vector>

#include "net/opcodes.h"
#include "net/packet.h"

namespace entry_messages {

// int32 required client version
inline CPacket versionCheck(int32_t required) {
    CPacket packet(OP_SC_VERSION_CHECK);
    packet.append<int32_t>(required);
    return packet;
}

// string URL
inline CPacket mainUrl(const std::string& url) {
    CPacket packet(OP_SC_MAIN_URL);
    packet << url;
    return packet;
}

// uint8 result (the ID and sponsor checks answer with this one)
inline CPacket memberCheck(uint8_t result) {
    CPacket packet(OP_SC_MEMBER_CHECK);
    packet.append<uint8_t>(result);
    return packet;
}

// uint8 result
inline CPacket nickCheck(uint8_t result) {
    CPacket packet(OP_SC_PRESENT_NICK_CHECK);
    packet.append<uint8_t>(result);
    return packet;
}

// uint8 result
inline CPacket memberJoin(uint8_t result) {
    CPacket packet(OP_SC_MEMBER_JOIN);
    packet.append<uint8_t>(result);
    return packet;
}

// Every string of a request made of strings only, in order.
inline std::vector<std::string> strings(CPacket packet) {
    std::vector<std::string> texts;
    while (packet.hasRemaining()) {
        std::string text;
        packet >> text;
        texts.push_back(text);
    }
    return texts;
}

// The login ID of an OP_CS_LOGON (string login ID, int32 1, int32 0).
inline std::string logonId(CPacket packet) {
    std::string id;
    packet >> id;
    return id;
}

}  // namespace entry_messages
