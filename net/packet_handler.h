#pragma once
// CPacketHandler: the frame reader. Once per display frame, ProcessPacket() takes at most one
// complete frame out of the connection manager's receive ring, unscrambles it and hands it to
// DispatchPacket(). A burst of messages is therefore handled over consecutive display frames,
// one per frame, in arrival order. Main thread only: it must be the ring's only consumer.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "net/packet.h"

class CPacketHandler {
public:
    virtual ~CPacketHandler();

    void ProcessPacket();

    virtual void DispatchPacket(CPacket&) {}
    virtual void OnBadOpcode(unsigned short) {}

    // The scrambler with the connection manager's key: false, and nothing written, for a null
    // pointer or a length that is not positive.
    bool Encrypt(const uint8_t* in, uint8_t* out, int len);
    bool Decrypt(const uint8_t* in, uint8_t* out, int len);

    // The opcode of the most recent frame taken from the stream.
    uint16_t lastOpcode() const { return lastOpcode_; }

    // Told the opcode of every frame taken from the stream, before it is handled (automation
    // scripts wait for messages this way). Empty: nobody is told.
    using ReceiveObserver = std::function<void(uint16_t opcode)>;
    void setReceiveObserver(ReceiveObserver observer) { receiveObserver_ = std::move(observer); }

    // Told every frame taken from the stream, unscrambled, before it is handled (a session
    // recording keeps them). Empty: nobody is told.
    using FrameTap = std::function<void(const CPacket& packet)>;
    void setFrameTap(FrameTap tap) { frameTap_ = std::move(tap); }
    // Replaces the connection as the source of frames (a replay hands them from its file): it
    // is asked once per frame and gives the frame to handle then, or nothing. Empty: the
    // connection manager's receive ring.
    using FrameSource = std::function<std::optional<CPacket>()>;
    void setFrameSource(FrameSource source) { frameSource_ = std::move(source); }

private:
    // The next whole frame from the connection manager's ring, unscrambled; nothing when none
    // has arrived whole.
    std::optional<CPacket> takeFromConnection();
    void handle(CPacket& packet);

    uint16_t lastOpcode_ = 0;
    ReceiveObserver receiveObserver_;
    FrameTap frameTap_;
    FrameSource frameSource_;
};
