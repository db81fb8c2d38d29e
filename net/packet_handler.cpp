#include "net/packet_handler.h"

#include "engine/base/log.h"
#include "net/dropped_message_log.h"
#include "net/frame.h"
#include "net/network_manager.h"
#include "net/wire_trace.h"

CPacketHandler::~CPacketHandler() = default;

void CPacketHandler::ProcessPacket() {
    dropped_message_log::reportSuppressed();
    CNetworkManager* network = CNetworkManager::GetInstance();
    if (network->GetRecvSize() < kFrameHeaderSize) {
        return;
    }
    uint8_t headerBytes[kFrameHeaderSize];
    if (!network->Peek(kFrameHeaderSize, headerBytes)) {
        return;
    }
    const FrameHeader header = parseFrameHeader(headerBytes);
    if (header.length > kMaxFramePayload) {
        // Checked before anything is sized by it: the stream is corrupt or hostile.
        engine::log(
            "network: frame %d announces %d payload bytes (limit %zu), dropping the "
            "connection",
            header.opcode, header.length, kMaxFramePayload);
        network->OnProtocolViolation();
        return;
    }
    if (network->GetRecvSize() < kFrameHeaderSize + header.length) {
        return;  // still arriving
    }
    network->Remove(kFrameHeaderSize);
    lastOpcode_ = header.opcode;

    CPacket packet(header.opcode);
    uint8_t* payload = packet.prepareReceive(header.length);
    if (header.length > 0) {
        if (!network->Recv(header.length, payload)) {
            return;  // the ring was reset under us (the connection closed): nothing to hand on
        }
        Decrypt(payload, payload, header.length);
    }
    traceWire(WireDirection::kReceived, packet);
    if (receiveObserver_) {
        receiveObserver_(header.opcode);
    }
    try {
        DispatchPacket(packet);
    } catch (const CPacketException&) {
        // A handler that let a short message escape: drop the rest of that message.
        if (dropped_message_log::admit()) {
            engine::log("network: message %d shorter than its layout", header.opcode);
        }
    }
}

bool CPacketHandler::Encrypt(const uint8_t* in, uint8_t* out, int len) {
    return CNetworkManager::GetInstance()->Encrypt(in, out, len);
}

bool CPacketHandler::Decrypt(const uint8_t* in, uint8_t* out, int len) {
    return CNetworkManager::GetInstance()->Decrypt(in, out, len);
}
