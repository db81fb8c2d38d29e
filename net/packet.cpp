#include "net/packet.h"

CPacket::CPacket(uint16_t opcode) : opcode_(opcode) {
    payload_.reserve(1024);
}

void CPacket::append(const uint8_t* bytes, uint32_t len) {
    if (len == 0) {
        return;
    }
    // In 64 bits: a huge len must not wrap the sum back under the limit.
    const uint64_t end = uint64_t{writePos_} + len;
    if (end > kMaxPayload) {
        throw CPacketException();
    }
    if (payload_.size() < end) {
        payload_.resize(static_cast<size_t>(end));
    }
    std::memcpy(payload_.data() + writePos_, bytes, len);
    writePos_ = static_cast<uint32_t>(end);
}

CPacket& CPacket::operator<<(const std::string& text) {
    // One append for the bytes and the terminator, so a string that does not fit leaves the
    // packet as it was instead of half written.
    const uint64_t len = uint64_t{text.size()} + 1;
    if (uint64_t{writePos_} + len > kMaxPayload) {
        throw CPacketException();
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    append(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return *this;
}

void CPacket::read(uint8_t* dst, uint32_t len) {
    if (readPos_ > payload_.size() || payload_.size() - readPos_ < len) {
        throw CPacketException();
    }
    if (len > 0) {
        std::memcpy(dst, payload_.data() + readPos_, len);
    }
    readPos_ += len;
}

CPacket& CPacket::operator>>(std::string& text) {
    text.clear();
    while (readPos_ < payload_.size()) {
        const uint8_t byte = payload_[readPos_++];
        if (byte == 0) {
            break;
        }
        text.push_back(static_cast<char>(byte));
    }
    return *this;
}

uint8_t* CPacket::prepareReceive(uint32_t len) {
    if (len > kMaxPayload) {
        throw CPacketException();
    }
    payload_.assign(len, 0);
    writePos_ = len;
    readPos_ = 0;
    return payload_.data();
}
