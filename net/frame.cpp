/*
 * Converts between packets and the byte frames of the stream. Sending builds a whole frame in one
 * step; receiving collects bytes in a buffer, from which next() takes one frame per call once all
 * of it has arrived. Both directions share the header layout and the payload limit.
 */
#include "net/frame.h"

FrameHeader parseFrameHeader(const uint8_t* four_bytes) {
    FrameHeader header;
    // Assembling by shifts gives the same result on any host byte order and needs no alignment:
    // bytes 21 4E read as 0x4E21, or 20001.
    header.length = static_cast<uint16_t>(four_bytes[0] | (four_bytes[1] << 8));
    header.opcode = static_cast<uint16_t>(four_bytes[2] | (four_bytes[3] << 8));
    return header;
}

void writeFrameHeader(const FrameHeader& header, uint8_t* four_bytes) {
    four_bytes[0] = static_cast<uint8_t>(header.length & 0xFF);
    four_bytes[1] = static_cast<uint8_t>(header.length >> 8);
    four_bytes[2] = static_cast<uint8_t>(header.opcode & 0xFF);
    four_bytes[3] = static_cast<uint8_t>(header.opcode >> 8);
}

std::vector<uint8_t> buildFrame(const CPacket& packet, const ScramblerKey& key) {
    const uint32_t length = packet.writePos();
    // Tested before the cast to uint16_t below, which would otherwise wrap a length above 65535
    // into a wrong header.
    if (length > kMaxFramePayload) {
        throw CPacketException();
    }
    std::vector<uint8_t> frame(kFrameHeaderSize + length);
    writeFrameHeader({static_cast<uint16_t>(length), packet.opcode()}, frame.data());
    if (length > 0) {
        scramble(key, packet.payload(), frame.data() + kFrameHeaderSize, length);
    }
    return frame;
}

void FrameDecoder::feed(const uint8_t* bytes, size_t len) {
    if (tooLarge_ || len == 0) {
        return;
    }
    // Drop what has been consumed before growing, so a long-lived stream does not keep every
    // byte it has ever carried.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        // Waiting until half the buffer is consumed keeps the move cheap: with 60 of 100 bytes
        // used, only 40 are shifted.
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), bytes, bytes + len);
}

FrameDecoder::Result FrameDecoder::next(CPacket& out) {
    if (tooLarge_) {
        return kTooLarge;
    }
    if (buffered() < kFrameHeaderSize) {
        return kNeedMore;
    }
    const FrameHeader header = parseFrameHeader(buffer_.data() + start_);
    if (header.length > kMaxFramePayload) {
        tooLarge_ = true;
        buffer_.clear();
        start_ = 0;
        return kTooLarge;
    }
    // Nothing has been consumed yet and `out` is untouched, so the next call simply reads the same
    // header again.
    if (buffered() < kFrameHeaderSize + header.length) {
        return kNeedMore;
    }
    // The caller's packet is refilled in place: its buffer serves frame after frame.
    out.setOpcode(header.opcode);
    uint8_t* payload = out.prepareReceive(header.length);
    unscramble(key_, buffer_.data() + start_ + kFrameHeaderSize, payload, header.length);
    start_ += kFrameHeaderSize + header.length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return kFrame;
}
