// FrameDecoder against a model that cuts the whole stream at once: the stream is fed in chunks
// of fuzzer-chosen sizes, and every frame, "need more" and "too large" must match. Each frame
// taken, framed again with buildFrame, must give back its exact bytes on the wire.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "net/frame.h"
#include "net/scrambler.h"

namespace {

// Where each frame lies in the stream; the payloads, unscrambled, lie at the same offsets in
// one buffer the size of the stream (no allocation per frame).
struct ExpectedFrame {
    size_t offset;  // of the header
    size_t length;  // of the payload
    uint16_t opcode;
};

struct ModelCut {
    std::vector<ExpectedFrame> frames;
    std::vector<uint8_t> plain;
    bool tooLarge = false;
};

void cutStream(const std::vector<uint8_t>& stream, const ScramblerKey& key, ModelCut& cut) {
    cut.frames.clear();
    cut.plain.assign(stream.size(), 0);
    cut.tooLarge = false;
    size_t pos = 0;
    while (stream.size() - pos >= kFrameHeaderSize) {
        const size_t length = stream[pos] | (stream[pos + 1] << 8);
        const uint16_t opcode = static_cast<uint16_t>(stream[pos + 2] | (stream[pos + 3] << 8));
        if (length > kMaxFramePayload) {
            cut.tooLarge = true;
            break;
        }
        if (stream.size() - pos < kFrameHeaderSize + length) {
            break;
        }
        const size_t payload = pos + kFrameHeaderSize;
        unscramble(key, stream.data() + payload, cut.plain.data() + payload, length);
        cut.frames.push_back({pos, length, opcode});
        pos = payload + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const ScramblerKey key{in.u16(), in.u16(), in.u16()};
    std::vector<uint8_t> chunkSizes = in.bytes(1 + in.byte() % 8);
    const std::vector<uint8_t> stream = in.rest();
    static ModelCut expected;
    cutStream(stream, key, expected);

    FrameDecoder decoder(key);
    size_t fed = 0;
    size_t taken = 0;
    bool sawTooLarge = false;
    CPacket packet;
    for (size_t step = 0; fed < stream.size(); ++step) {
        const size_t chunk = std::min<size_t>(stream.size() - fed,
                                              1 + chunkSizes[step % chunkSizes.size()] * 97 % 4096);
        decoder.feed(stream.data() + fed, chunk);
        fed += chunk;
        for (;;) {
            const FrameDecoder::Result result = decoder.next(packet);
            if (result == FrameDecoder::kNeedMore) {
                FUZZ_CHECK(!sawTooLarge);
                break;
            }
            if (result == FrameDecoder::kTooLarge) {
                FUZZ_CHECK(expected.tooLarge && taken == expected.frames.size());
                sawTooLarge = true;
                break;
            }
            FUZZ_CHECK(taken < expected.frames.size());
            const ExpectedFrame& frame = expected.frames[taken++];
            const auto wire = stream.begin() + static_cast<std::ptrdiff_t>(frame.offset);
            const auto wireEnd =
                wire + static_cast<std::ptrdiff_t>(kFrameHeaderSize + frame.length);
            const auto plain = expected.plain.begin() +
                               static_cast<std::ptrdiff_t>(frame.offset + kFrameHeaderSize);
            FUZZ_CHECK(packet.opcode() == frame.opcode);
            FUZZ_CHECK(packet.writePos() == frame.length);
            FUZZ_CHECK(std::equal(plain, plain + static_cast<std::ptrdiff_t>(frame.length),
                                  packet.payload()));
            const std::vector<uint8_t> rebuilt = buildFrame(packet, key);
            FUZZ_CHECK(std::equal(rebuilt.begin(), rebuilt.end(), wire, wireEnd));
        }
    }
    FUZZ_CHECK(taken == expected.frames.size());
    FUZZ_CHECK(sawTooLarge == expected.tooLarge);
    return 0;
}
