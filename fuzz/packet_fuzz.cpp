// CPacket against a byte vector: appends, reads, strings and seeks in any order, with the
// payload limit and "a failed call changes nothing" checked after every step.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "net/packet.h"

namespace {

// One for the process, its storage kept from input to input: a model that grew to 64 KB
// again for each input cost more than the packet under test.
struct Model {
    std::vector<uint8_t> bytes;
    size_t readPos = 0;

    void reset() {
        bytes.reserve(CPacket::kMaxPayload);
        bytes.clear();
        readPos = 0;
    }
};

// Positions after every step; the bytes once at the end (comparing 64 KB after every step
// would make the target a memcmp benchmark).
void checkPositions(const CPacket& packet, const Model& model) {
    FUZZ_CHECK(packet.writePos() == model.bytes.size());
    FUZZ_CHECK(packet.readPos() == model.readPos);
    FUZZ_CHECK(packet.remaining() ==
               model.bytes.size() - std::min(model.readPos, model.bytes.size()));
}

void checkBytes(const CPacket& packet, const Model& model) {
    checkPositions(packet, model);
    FUZZ_CHECK(std::equal(model.bytes.begin(), model.bytes.end(), packet.payload()));
}

void appendBytes(CPacket& packet, Model& model, const uint8_t* bytes, size_t size) {
    const bool fits = model.bytes.size() + size <= CPacket::kMaxPayload;
    try {
        packet.append(bytes, static_cast<uint32_t>(size));
        FUZZ_CHECK(fits);
        model.bytes.insert(model.bytes.end(), bytes, bytes + size);
    } catch (const CPacketException&) {
        FUZZ_CHECK(!fits);
    }
}

// Reads of up to this many bytes at a time.
constexpr size_t kMaxRead = 40;

void readBytes(CPacket& packet, Model& model, size_t len) {
    uint8_t out[kMaxRead];
    const bool enough = model.readPos + len <= model.bytes.size();
    try {
        packet.read(out, static_cast<uint32_t>(len));
        FUZZ_CHECK(enough);
        FUZZ_CHECK(std::equal(out, out + len, model.bytes.begin() + model.readPos));
        model.readPos += len;
    } catch (const CPacketException&) {
        FUZZ_CHECK(!enough);
    }
}

void readText(CPacket& packet, Model& model) {
    // Up to the next 0 byte or the end; the 0 byte itself is consumed. The model's text is
    // found and compared in place (memchr, memcmp): copied out a byte at a time, a text of
    // 64 KB made this the most of the target's time.
    const size_t begin = std::min(model.readPos, model.bytes.size());
    const size_t left = model.bytes.size() - begin;
    const uint8_t* start = model.bytes.data() + begin;
    const auto* zero =
        left == 0 ? nullptr : static_cast<const uint8_t*>(std::memchr(start, 0, left));
    const size_t length = zero != nullptr ? static_cast<size_t>(zero - start) : left;
    model.readPos = begin + length + (zero != nullptr ? 1 : 0);
    std::string text = "stale";
    packet >> text;
    FUZZ_CHECK(text.size() == length);
    FUZZ_CHECK(length == 0 || std::memcmp(text.data(), start, length) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    CPacket packet(in.u16());
    static Model model;
    model.reset();
    // The long runs of one byte of step 1, in storage kept for the process.
    static std::vector<uint8_t> run(CPacket::kMaxPayload);
    // A few dozen steps reach every state (a full packet takes one long append); more would
    // only repeat the thrown exceptions of a full packet.
    for (int step = 0; step < 48 && !in.empty(); ++step) {
        switch (in.byte() % 8) {
            case 0: {
                const std::vector<uint8_t> bytes = in.bytes(in.byte());
                appendBytes(packet, model, bytes.data(), bytes.size());
                break;
            }
            case 1: {  // a long run of one byte, to reach the payload limit quickly
                const size_t length = in.u16();
                std::fill_n(run.begin(), length, in.byte());
                appendBytes(packet, model, run.data(), length);
                break;
            }
            case 2: {
                const uint32_t value = in.u32();
                const uint8_t bytes[] = {
                    static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                    static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
                appendBytes(packet, model, bytes, sizeof bytes);
                break;
            }
            case 3: {
                const std::string text = in.text(in.byte());
                const std::string clean = text.substr(0, text.find('\0'));
                const bool fits = model.bytes.size() + clean.size() + 1 <= CPacket::kMaxPayload;
                try {
                    packet << clean;
                    FUZZ_CHECK(fits);
                    model.bytes.insert(model.bytes.end(), clean.begin(), clean.end());
                    model.bytes.push_back(0);
                } catch (const CPacketException&) {
                    FUZZ_CHECK(!fits);
                }
                break;
            }
            case 4:
                readBytes(packet, model, in.byte() % kMaxRead);
                break;
            case 5:
                readText(packet, model);
                break;
            case 6: {
                const uint32_t pos = in.u16();
                packet.seekRead(pos);
                model.readPos = std::min<size_t>(pos, model.bytes.size());
                break;
            }
            case 7: {
                if (model.readPos + 4 <= model.bytes.size()) {
                    uint32_t expected = 0;
                    for (int i = 3; i >= 0; --i) {
                        expected = (expected << 8) | model.bytes[model.readPos + i];
                    }
                    FUZZ_CHECK(packet.read<uint32_t>() == expected);
                    model.readPos += 4;
                } else {
                    bool threw = false;
                    try {
                        (void)packet.read<uint32_t>();
                    } catch (const CPacketException&) {
                        threw = true;
                    }
                    FUZZ_CHECK(threw);
                }
                break;
            }
        }
        checkPositions(packet, model);
    }
    checkBytes(packet, model);
    return 0;
}
