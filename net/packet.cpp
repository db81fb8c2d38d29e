#include "net/packet.h"

#include <algorithm>

// The payload's storage comes with the first byte: the frame reader, the session's dispatch
// loop and the messages without fields make packets that are refilled in place or stay empty,
// and an allocation for each of them was a good part of the cost of a small message.
CPacket::CPacket(uint16_t opcode) : opcode_(opcode) {}

void CPacket::append(const uint8_t* bytes, uint32_t len) {
    if (len == 0) {
        return;
    }
    // In 64 bits: a huge len must not wrap the sum back under the limit.
    const uint64_t end = uint64_t{writePos_} + len;
    if (end > kMaxPayload) {
        throw CPacketException();
    }
    if (payload_.capacity() == 0) {
        // Room for the rest of a typical message at the first append; the vector's own
        // doubling takes over from there, so a message written a field at a time does not
        // reallocate for each field.
        constexpr size_t kFirstCapacity = 256;
        payload_.reserve(std::max<size_t>(static_cast<size_t>(end), kFirstCapacity));
    }
    // The payload ends at the write position (the resize does nothing, except for a packet whose
    // payload was moved away): the bytes go at its end, copied once, with no zero fill first.
    payload_.resize(writePos_);
    payload_.insert(payload_.end(), bytes, bytes + len);
    writePos_ = static_cast<uint32_t>(end);
}

CPacket& CPacket::operator<<(const std::string& text) {
    // The whole string and its terminator are checked first, so a string that does not fit
    // leaves the packet as it was instead of half written; then both appends fit.
    const uint64_t len = uint64_t{text.size()} + 1;
    if (uint64_t{writePos_} + len > kMaxPayload) {
        throw CPacketException();
    }
    append(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    const uint8_t terminator = 0;
    append(&terminator, 1);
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
