#pragma once
// MessageReader: reads one message's fields from a packet, each read bounded by what the field
// may hold. A message is read all or nothing: the first field that does not fit (the payload
// ends, a string has no terminator or is too long, a count, seat or card is out of range) fails
// the whole message, every later field reads as nothing, and the packet's read position stays
// where the message started. The failure is logged once per message, with the opcode and a short
// hex dump, so a bad peer is visible without flooding the log.
//
// With a trace string the reader also writes each field as " name=value" (secrets as "***"):
// the wire trace decodes through exactly the code that the handlers use.
//
// Messages list their fields once, in a `fields(V&)` template; MessageReader and MessageWriter
// are the two V's (see message.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "net/packet.h"

class MessageReader {
public:
    static constexpr bool kReading = true;

    explicit MessageReader(CPacket& packet, std::string* trace = nullptr);

    // A number (or bool) in its wire size.
    template <class T>
    void operator()(const char* name, T& value) {
        static_assert(std::is_arithmetic_v<T>, "numbers and bool only");
        uint8_t bytes[sizeof(T)] = {};
        if (!take(name, bytes, sizeof(T))) {
            value = T{};
            return;
        }
        if constexpr (std::is_same_v<T, bool>) {
            value = bytes[0] != 0;
        } else {
            std::memcpy(&value, bytes, sizeof(T));
        }
        traceNumber(name, value);
    }

    // A string ending in a 0 byte, of at most `maxBytes` bytes before it.
    void text(const char* name, std::string& value, std::size_t maxBytes);
    // The same for a password or other secret: the trace shows "***".
    void secretText(const char* name, std::string& value, std::size_t maxBytes);

    // Exactly N bytes.
    template <std::size_t N>
    void bytes(const char* name, std::array<uint8_t, N>& value) {
        fixedBytes(name, value.data(), N, false);
    }
    // The same for a proof or key: the trace shows "***".
    template <std::size_t N>
    void secretBytes(const char* name, std::array<uint8_t, N>& value) {
        fixedBytes(name, value.data(), N, true);
    }
    // `length` bytes (a length read earlier); fails when it is above `maxBytes`.
    void blob(const char* name, std::vector<uint8_t>& value, int64_t length, std::size_t maxBytes);

    // A count of items that follow, at most `maxItems`.
    template <class T>
    void count(const char* name, T& value, std::size_t maxItems) {
        (*this)(name, value);
        if (ok() && (value < 0 || static_cast<uint64_t>(value) > maxItems)) {
            fail(name, "count out of range");
        }
    }
    // A seat number of a table with `seatCount` seats (0 .. seatCount-1).
    template <class T>
    void seat(const char* name, T& value, int seatCount) {
        (*this)(name, value);
        if (ok() && (value < 0 || static_cast<int64_t>(value) >= seatCount)) {
            fail(name, "seat out of range");
        }
    }
    // A card code: 0..51, or 52 for no card or a hidden card.
    void card(const char* name, uint8_t& value);
    // The same for a code carried as an int32 (the Hold'em and Big Two messages).
    void card(const char* name, int32_t& value);

    // Records of type R (each with its own `fields`) until the payload ends, at most `maxItems`.
    // A record cut short ends the list: the whole records before it are kept (the message does
    // not fail), and the cut is logged once.
    template <class R>
    void records(const char* name, std::vector<R>& items, std::size_t maxItems) {
        items.clear();
        traceOpen(name);
        while (ok() && remaining() > 0) {
            if (items.size() >= maxItems) {
                fail(name, "too many records");
                break;
            }
            const uint32_t start = pos_;
            const std::size_t traceMark = trace_ ? trace_->size() : 0;
            R item{};
            traceItem(items.size());
            // A cut record is noted by the list below, not logged as a dropped message.
            ++quiet_;
            item.fields(*this);
            --quiet_;
            if (!ok()) {
                // Keep what came before the cut; the message itself is still good.
                pos_ = start;
                failed_ = false;
                if (trace_) {
                    trace_->resize(traceMark);
                }
                noteCut(name, items.size());
                break;
            }
            items.push_back(std::move(item));
        }
        traceClose();
    }

    // Whether an optional group of fields at the end of the message is there: when reading,
    // whether any bytes remain; the value is stored in `present`.
    bool tail(bool& present) {
        present = ok() && remaining() > 0;
        return present;
    }

    bool ok() const { return !failed_; }
    uint32_t remaining() const { return end_ - pos_; }

    // Ends the message: on success the packet's read position moves past it; on failure it stays
    // where the message started. Returns ok().
    bool finish();

private:
    bool take(const char* name, uint8_t* out, std::size_t len);
    void fixedBytes(const char* name, uint8_t* out, std::size_t len, bool secret);
    void readText(const char* name, std::string& value, std::size_t maxBytes, bool secret);
    void fail(const char* name, const char* why);
    void noteCut(const char* name, std::size_t kept);

    template <class T>
    void traceNumber(const char* name, T value) {
        if (!trace_) {
            return;
        }
        if constexpr (std::is_same_v<T, bool>) {
            traceField(name, value ? "true" : "false");
        } else if constexpr (std::is_floating_point_v<T>) {
            traceField(name, std::to_string(value));
        } else if constexpr (std::is_signed_v<T>) {
            traceField(name, std::to_string(static_cast<long long>(value)));
        } else {
            traceField(name, std::to_string(static_cast<unsigned long long>(value)));
        }
    }
    void traceField(const char* name, const std::string& value);
    void traceOpen(const char* name);
    void traceItem(std::size_t index);
    void traceClose();

    CPacket& packet_;
    std::string* trace_;
    const uint8_t* data_;
    uint32_t start_;
    uint32_t pos_;
    uint32_t end_;
    bool failed_ = false;
    bool logged_ = false;
    int quiet_ = 0;
};
