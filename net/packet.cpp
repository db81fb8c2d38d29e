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
    if (readPos_ >= payload_.size()) {
        return *this;
    }
    // One search and one copy: a hostile 64 KB string must not cost a step per byte.
    const uint8_t* begin = payload_.data() + readPos_;
    const size_t left = payload_.size() - readPos_;
    const auto* zero = static_cast<const uint8_t*>(std::memchr(begin, 0, left));
    const size_t len = zero != nullptr ? static_cast<size_t>(zero - begin) : left;
    text.assign(reinterpret_cast<const char*>(begin), len);
    readPos_ += static_cast<uint32_t>(zero != nullptr ? len + 1 : len);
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
