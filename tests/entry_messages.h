#pragma once
// The server's messages the entry tests send, and readers for what the client sent.

#include <cstdint>
#include <string>
#include <vector>

#include "net/messages/account_messages.h"
#include "net/messages/logon_messages.h"
#include "net/opcodes.h"
#include "net/packet.h"

namespace entry_messages {

inline CPacket versionCheck(int32_t required) {
    return VersionCheckReply{required}.packet();
}

inline CPacket mainUrl(const std::string& url) {
    return MainUrlNotice{url}.packet();
}

// The ID and sponsor checks answer with this one.
inline CPacket memberCheck(uint8_t result) {
    return MemberCheckReply{result}.packet();
}

inline CPacket nickCheck(uint8_t result) {
    return NicknameCheckReply{result}.packet();
}

inline CPacket memberJoin(uint8_t result) {
    return MemberJoinReply{result}.packet();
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

// The login ID of an OP_CS_LOGON; empty when the request does not read.
inline std::string logonId(CPacket packet) {
    const std::optional<LogonRequest> request = LogonRequest::read(packet);
    return request ? request->loginId : std::string();
}

}  // namespace entry_messages
