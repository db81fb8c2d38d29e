#pragma once
// Frames on the TCP stream, both directions: uint16 payload length N (little-endian, the
// payload only), uint16 opcode (little-endian), then N scrambled payload bytes. The header is
// never scrambled. Both sides scramble through a 20000-byte working buffer, so a payload above
// kMaxFramePayload is a protocol violation.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/packet.h"
#include "net/scrambler.h"

constexpr size_t kFrameHeaderSize = 4;
constexpr size_t kMaxFramePayload = 20000;

struct FrameHeader {
    uint16_t length;
    uint16_t opcode;
};

FrameHeader parseFrameHeader(const uint8_t* four_bytes);
void writeFrameHeader(const FrameHeader& header, uint8_t* four_bytes);

// Header plus scrambled payload. Throws CPacketException when the payload exceeds
// kMaxFramePayload: such a frame must never be sent.
std::vector<uint8_t> buildFrame(const CPacket& packet, const ScramblerKey& key);

// Cuts a byte stream into packets, for a peer that reads the stream itself (the server, the test
// peer). Feed bytes as they arrive; call next() until it stops returning kFrame. A header that
// announces more than kMaxFramePayload makes next() return kTooLarge from then on, without
// allocating for it: the stream cannot be resynchronised and the connection should be dropped.
class FrameDecoder {
public:
    enum Result { kNeedMore, kFrame, kTooLarge };

    explicit FrameDecoder(const ScramblerKey& key) : key_(key) {}

    void feed(const uint8_t* bytes, size_t len);
    Result next(CPacket& out);

    // Bytes fed and not yet taken as frames.
    size_t buffered() const { return buffer_.size() - start_; }

private:
    ScramblerKey key_;
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;  // first byte not yet consumed; compacted lazily
    bool tooLarge_ = false;
};
