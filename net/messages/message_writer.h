#pragma once
// MessageWriter: the other side of MessageReader. It walks the same `fields` of a message and
// appends each field to a packet in its wire form. Appending beyond what a payload can carry
// throws CPacketException, as CPacket does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "net/packet.h"

class MessageWriter {
public:
    static constexpr bool kReading = false;

    explicit MessageWriter(CPacket& packet) : packet_(packet) {}

    template <class T>
    void operator()(const char*, const T& value) {
        static_assert(std::is_arithmetic_v<T>, "numbers and bool only");
        packet_.append<T>(value);
    }
    void text(const char*, const std::string& value, std::size_t) { packet_ << value; }
    void secretText(const char*, const std::string& value, std::size_t) { packet_ << value; }
    template <std::size_t N>
    void bytes(const char*, const std::array<uint8_t, N>& value) {
        packet_.append(value.data(), static_cast<uint32_t>(N));
    }
    template <std::size_t N>
    void secretBytes(const char*, const std::array<uint8_t, N>& value) {
        packet_.append(value.data(), static_cast<uint32_t>(N));
    }
    void blob(const char*, const std::vector<uint8_t>& value, int64_t, std::size_t) {
        packet_.append(value.data(), static_cast<uint32_t>(value.size()));
    }
    template <class T>
    void count(const char* name, const T& value, std::size_t) {
        (*this)(name, value);
    }
    template <class T>
    void seat(const char* name, const T& value, int) {
        (*this)(name, value);
    }
    void card(const char* name, const uint8_t& value) { (*this)(name, value); }
    void card(const char* name, const int32_t& value) { (*this)(name, value); }
    template <class R>
    void records(const char*, const std::vector<R>& items, std::size_t) {
        for (const R& item : items) {
            const_cast<R&>(item).fields(*this);
        }
    }
    // Writing: the group goes out when `present` says so.
    bool tail(const bool& present) { return present; }

    bool ok() const { return true; }

private:
    CPacket& packet_;
};
