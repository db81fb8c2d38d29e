/*
 * Turns the receive ring's byte stream into packets and runs each one through the observers and
 * the virtual dispatch. ProcessPacket() asks the installed frame source, or else
 * takeFromConnection(), for one packet and passes it to handle(). The ring is only peeked at until
 * a whole frame is present, so an incomplete frame stays put and the next call parses the same
 * header again.
 */
#include "net/packet_handler.h"

#include "engine/base/log.h"
#include "net/dropped_message_log.h"
#include "net/frame.h"
#include "net/network_manager.h"
#include "net/wire_trace.h"

CPacketHandler::~CPacketHandler() = default;

void CPacketHandler::ProcessPacket() {
    dropped_message_log::reportSuppressed();
    std::optional<CPacket> packet = frameSource_ ? frameSource_() : takeFromConnection();
    if (packet) {
        handle(*packet);
    }
}

std::optional<CPacket> CPacketHandler::takeFromConnection() {
    CNetworkManager* network = CNetworkManager::GetInstance();
    if (network->GetRecvSize() < kFrameHeaderSize) {
        return std::nullopt;
    }
    uint8_t headerBytes[kFrameHeaderSize];
    if (!network->Peek(kFrameHeaderSize, headerBytes)) {
        return std::nullopt;
    }
    const FrameHeader header = parseFrameHeader(headerBytes);
    if (header.length > kMaxFramePayload) {
        // Checked before anything is sized by it: the stream is corrupt or hostile.
        engine::log(
            "network: frame %d announces %d payload bytes (limit %zu), dropping the "
            "connection",
            header.opcode, header.length, kMaxFramePayload);
        network->OnProtocolViolation();
        return std::nullopt;
    }
    // Nothing has been consumed yet, so returning here loses no bytes.
    if (network->GetRecvSize() < kFrameHeaderSize + header.length) {
        return std::nullopt;  // still arriving
    }
    network->Remove(kFrameHeaderSize);
    // handle() sets this again for frames from a frame source; here it also covers a frame whose
    // payload read fails below.
    lastOpcode_ = header.opcode;

    CPacket packet(header.opcode);
    uint8_t* payload = packet.prepareReceive(header.length);
    // An empty frame skips both calls, since Decrypt() refuses a length of 0, but it is still
    // returned and dispatched.
    if (header.length > 0) {
        if (!network->Recv(header.length, payload)) {
            // The ring was reset under us (the connection closed): nothing to hand on.
            return std::nullopt;
        }
        Decrypt(payload, payload, header.length);
    }
    return packet;
}

void CPacketHandler::handle(CPacket& packet) {
    lastOpcode_ = packet.opcode();
    traceWire(WireDirection::kReceived, packet);
    if (frameTap_) {
        frameTap_(packet);
    }
    if (receiveObserver_) {
        receiveObserver_(packet.opcode());
    }
    // Only CPacketException stops here; other exceptions reach the caller of ProcessPacket(). The
    // frame has already left the ring, so the next one is unaffected.
    try {
        DispatchPacket(packet);
    } catch (const CPacketException&) {
        // A handler that let a short message escape: drop the rest of that message.
        if (dropped_message_log::admit()) {
            engine::log("network: message %d shorter than its layout", packet.opcode());
        }
    }
}

bool CPacketHandler::Encrypt(const uint8_t* in, uint8_t* out, int len) {
    return CNetworkManager::GetInstance()->Encrypt(in, out, len);
}

bool CPacketHandler::Decrypt(const uint8_t* in, uint8_t* out, int len) {
    return CNetworkManager::GetInstance()->Decrypt(in, out, len);
}
