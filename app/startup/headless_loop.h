#pragma once
// The client's headless loop for the runs that drive it (scripts, replays, autoplay), paced
// like the real one so that the network and the picture loader keep up; each frame is exactly
// one animation interval, so the same run counts the same frames every time.

#include <chrono>
#include <thread>

#include "engine/core/director.h"

namespace startup {

// `beforeFrame` runs first and after every frame; false ends the loop, as does the end of the
// director.
template <class BeforeFrame>
void runHeadless(BeforeFrame beforeFrame) {
    engine::Director& director = engine::Director::instance();
    const float dt = director.getAnimationInterval();
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(dt));
    auto next = std::chrono::steady_clock::now();
    while (beforeFrame() && !director.isEnded()) {
        director.advance(dt);
        next += interval;
        std::this_thread::sleep_until(next);
    }
}

}  // namespace startup
