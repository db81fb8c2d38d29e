#pragma once
// CPacket: one protocol message in memory. A 16-bit opcode and a byte payload with a write
// position (senders append fields) and a read position (handlers read them back in order).
//
// Encodings: numbers little-endian with no padding; bool is one byte (written 0/1, any non-zero
// byte reads as true); a string is its bytes followed by one 0 byte. Appends beyond 65535 payload
// bytes and reads beyond the end throw CPacketException and change nothing.

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

// Thrown by value, caught by reference; carries nothing.
class CPacketException {};

class CPacket {
public:
    // The payload can never grow beyond what the frame header's 16-bit length can carry.
    static constexpr uint32_t kMaxPayload = 0xFFFF;

    explicit CPacket(uint16_t opcode = 0);

    void append(const uint8_t* bytes, uint32_t len);

    template <class T>
    void append(T value) {
        static_assert(std::is_arithmetic_v<T>, "only numbers and bool go on the wire");
        static_assert(std::endian::native == std::endian::little,
                      "the wire is little-endian; this copy relies on a little-endian host");
        if constexpr (std::is_same_v<T, bool>) {
            const uint8_t byte = value ? 1 : 0;
            append(&byte, 1);
        } else {
            uint8_t bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            append(bytes, sizeof(T));
        }
    }

    CPacket& operator<<(const std::string& text);
    CPacket& operator<<(const char* text) { return *this << std::string(text ? text : ""); }

    template <class T>
    CPacket& operator<<(T value) {
        append<T>(value);
        return *this;
    }

    void read(uint8_t* dst, uint32_t len);

    template <class T>
    T read() {
        static_assert(std::is_arithmetic_v<T>, "only numbers and bool come off the wire");
        static_assert(std::endian::native == std::endian::little,
                      "the wire is little-endian; this copy relies on a little-endian host");
        if constexpr (std::is_same_v<T, bool>) {
            uint8_t byte = 0;
            read(&byte, 1);
            return byte != 0;
        } else {
            uint8_t bytes[sizeof(T)];
            read(bytes, sizeof(T));
            T value;
            std::memcpy(&value, bytes, sizeof(T));
            return value;
        }
    }

    template <class T>
    CPacket& operator>>(T& value) {
        value = read<T>();
        return *this;
    }

    // Reads up to the next 0 byte or the end of the payload, whichever comes first; never
    // throws, so a string at the very end of a packet reads as empty.
    CPacket& operator>>(std::string& text);

    uint16_t opcode() const { return opcode_; }
    void setOpcode(uint16_t opcode) { opcode_ = opcode; }

    const uint8_t* payload() const { return payload_.data(); }
    uint32_t writePos() const { return writePos_; }
    uint32_t readPos() const { return readPos_; }
    bool hasRemaining() const { return readPos_ < writePos_; }
    uint32_t remaining() const { return hasRemaining() ? writePos_ - readPos_ : 0; }
    // Moves the read position, clamped to the payload: the message layer reads a message whole
    // from the bytes and then moves past it, or leaves the position where it was.
    void seekRead(uint32_t pos) { readPos_ = pos < writePos_ ? pos : writePos_; }

    // For the frame reader: makes the payload exactly `len` bytes (write position `len`, read
    // position 0) and returns where to put them. `len` must be within kMaxPayload.
    uint8_t* prepareReceive(uint32_t len);

private:
    uint32_t readPos_ = 0;
    uint32_t writePos_ = 0;
    std::vector<uint8_t> payload_;
    uint16_t opcode_ = 0;
};
