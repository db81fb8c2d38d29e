/*
 * Feeds the whole capture to one FrameDecoder, then pulls packets until it returns something other
 * than a frame. The lines already gathered number the next one, from #0.
 */
#include "tools/wiredump/stream_dissector.h"

#include "net/frame.h"
#include "net/messages/message_catalog.h"

DissectedStream dissectStream(const std::vector<uint8_t>& bytes, const ScramblerKey& key) {
    DissectedStream out;
    FrameDecoder decoder(key);
    decoder.feed(bytes.data(), bytes.size());
    CPacket packet;
    for (;;) {
        const FrameDecoder::Result result = decoder.next(packet);
        if (result == FrameDecoder::kFrame) {
            out.lines.push_back("#" + std::to_string(out.lines.size()) + " " +
                                describeMessage(packet));
            continue;
        }
        out.oversizedFrame = result == FrameDecoder::kTooLarge;
        break;
    }
    // Read after the loop, when the complete frames have been taken out.
    out.trailingBytes = decoder.buffered();
    return out;
}
