/*
 * Plays a recorded session inside the client's own frame loop, windowed or headless, and turns the
 * state the replayer ends in into the exit status.
 */
#include "app/startup/replay_session.h"

#include <cstdio>

#include "app/session/session_replayer.h"
#include "app/startup/headless_loop.h"
#include "engine/core/director.h"
#include "engine/window/sdl_window.h"

namespace session {

int runReplaySession(session_file::Session session,
                     const std::optional<engine::WindowOptions>& window) {
    SessionReplayer replayer(std::move(session));
    engine::Director& director = engine::Director::instance();
    bool ran = false;
    if (window && replayer.beforeFrame() == SessionReplayer::State::Running) {
        engine::WindowOptions options = *window;
        // The callback returns nothing to the window's loop, so ending the director is what stops
        // it once the session is done or has diverged.
        options.onFrame = [&replayer, &director] {
            if (replayer.beforeFrame() != SessionReplayer::State::Running) {
                director.end();
            }
        };
        ran = engine::runWindowed(options);
    }
    if (!ran) {
        startup::runHeadless(
            [&replayer] { return replayer.beforeFrame() == SessionReplayer::State::Running; });
    }
    switch (replayer.state()) {
        case SessionReplayer::State::Done:
            return 0;
        case SessionReplayer::State::Diverged:
            std::fprintf(stderr, "pelora: %s\n", replayer.error().c_str());
            return kSessionFailedStatus;
        // Still running after the loop means the client stopped before the replayer finished,
        // which counts as a failure although nothing diverged.
        case SessionReplayer::State::Running:
            break;
    }
    std::fprintf(stderr, "pelora: replay: the client ended before the session did\n");
    return kSessionFailedStatus;
}

}  // namespace session
