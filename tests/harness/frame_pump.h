#pragma once
// Drives the client frame by frame until a condition holds or a bound of frames has passed.
// Each frame runs the client's pump once, then sleeps a little, so the whole wait is bounded by
// maxFrames times the pause (plus the pumps themselves).

#include <chrono>
#include <functional>

class CPacketHandler;

namespace harness {

// True as soon as `done()` holds (checked before each frame and after the last one).
bool pumpUntil(const std::function<void()>& oneFrame, const std::function<bool()>& done,
               int maxFrames, std::chrono::microseconds pause = std::chrono::milliseconds(1));

// One frame of a net-level client: the frame reader once, then the main-thread queue.
bool pumpUntil(CPacketHandler& reader, const std::function<bool()>& done, int maxFrames,
               std::chrono::microseconds pause = std::chrono::milliseconds(1));

}  // namespace harness
