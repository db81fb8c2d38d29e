// The message layer: every layout in the catalogue reads any bytes without a fault, traces
// them, and a message that reads writes back to bytes that read again to the same message.
// The readers' log lines about dropped messages are formatted but not written.

#include <cstdint>
#include <vector>

#include "engine/base/log.h"
#include "fuzz/fuzz_input.h"
#include "net/messages/message_catalog.h"
#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint16_t> opcodes = [] {
        engine::setLogToStandardError(false);
        return messageLayoutOpcodes();
    }();
    fuzz::FuzzInput in(data, size);
    CPacket packet(opcodes[in.byte() % opcodes.size()]);
    const std::vector<uint8_t> payload = in.bytes(CPacket::kMaxPayload);
    packet.append(payload.data(), static_cast<uint32_t>(payload.size()));
    FUZZ_CHECK(!describeMessage(packet).empty());
    FUZZ_CHECK(messageRewritesStably(packet));
    return 0;
}
