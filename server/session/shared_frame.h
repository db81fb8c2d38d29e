#pragma once
// A frame built once for many sessions: the news of a lobby or a table goes to every player in
// it, and its bytes are the same for each of them, so it is framed and scrambled once and every
// session's queue holds the same immutable buffer.

#include <cstdint>
#include <memory>
#include <vector>

#include "net/frame.h"
#include "net/packet.h"
#include "net/scrambler.h"

namespace pelora::server {

struct SharedFrame {
    ScramblerKey key{};
    // nullptr when the message is too large for a frame: each session then refuses it alone.
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// Never throws: a message too large for a frame gives a frame without bytes.
inline SharedFrame shareFrame(const CPacket& packet, const ScramblerKey& key) {
    SharedFrame frame{key, nullptr};
    try {
        frame.bytes = std::make_shared<const std::vector<std::uint8_t>>(buildFrame(packet, key));
    } catch (const CPacketException&) {
        frame.bytes = nullptr;
    }
    return frame;
}

inline bool sameKey(const ScramblerKey& a, const ScramblerKey& b) {
    return a.initial == b.initial && a.multiplier == b.multiplier && a.addend == b.addend;
}

}  // namespace pelora::server
