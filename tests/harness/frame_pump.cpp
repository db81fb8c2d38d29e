/*
 * Repeats a frame function until a condition holds or the frame limit is reached; the packet
 * handler overload supplies its own frame to the general one.
 */
#include "tests/harness/frame_pump.h"

#include <thread>

#include "engine/base/main_queue.h"
#include "net/packet_handler.h"

namespace harness {

bool pumpUntil(const std::function<void()>& oneFrame, const std::function<bool()>& done,
               int maxFrames, std::chrono::microseconds pause) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) {
            return true;
        }
        oneFrame();
        if (pause.count() > 0) {
            std::this_thread::sleep_for(pause);
        } else {
            std::this_thread::yield();
        }
    }
    // Catches a condition met by the last frame; with maxFrames 0 it is the one check made.
    return done();
}

bool pumpUntil(CPacketHandler& reader, const std::function<bool()>& done, int maxFrames,
               std::chrono::microseconds pause) {
    return pumpUntil(
        [&reader] {
            reader.ProcessPacket();
            engine::MainQueue::instance().drain();
        },
        done, maxFrames, pause);
}

}  // namespace harness
