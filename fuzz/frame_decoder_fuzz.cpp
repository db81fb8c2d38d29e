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

struct ExpectedFrame {
    std::vector<uint8_t> wire;  // header and scrambled payload as they came
    uint16_t opcode;
    std::vector<uint8_t> payload;
};

struct ModelCut {
    std::vector<ExpectedFrame> frames;
    bool tooLarge = false;
};

ModelCut cutStream(const std::vector<uint8_t>& stream, const ScramblerKey& key) {
    ModelCut cut;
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
        ExpectedFrame frame{
            {stream.begin() + static_cast<std::ptrdiff_t>(pos),
             stream.begin() + static_cast<std::ptrdiff_t>(pos + kFrameHeaderSize + length)},
            opcode,
            std::vector<uint8_t>(length)};
        unscramble(key, stream.data() + pos + kFrameHeaderSize, frame.payload.data(), length);
        cut.frames.push_back(std::move(frame));
        pos += kFrameHeaderSize + length;
    }
    return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const ScramblerKey key{in.u16(), in.u16(), in.u16()};
    std::vector<uint8_t> chunkSizes = in.bytes(1 + in.byte() % 8);
    const std::vector<uint8_t> stream = in.rest();
    const ModelCut expected = cutStream(stream, key);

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
            FUZZ_CHECK(packet.opcode() == frame.opcode);
            FUZZ_CHECK(packet.writePos() == frame.payload.size());
            FUZZ_CHECK(std::equal(frame.payload.begin(), frame.payload.end(), packet.payload()));
            FUZZ_CHECK(buildFrame(packet, key) == frame.wire);
        }
    }
    FUZZ_CHECK(taken == expected.frames.size());
    FUZZ_CHECK(sawTooLarge == expected.tooLarge);
    return 0;
}
