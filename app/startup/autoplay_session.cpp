/*
 * Steps an AutoPlayer through a fixed list of games until it leaves the Playing state, then turns
 * its final state into an exit status. One player serves both loops: the window's frame callback
 * steps it when a window is asked for, and the headless loop carries on with the same player when
 * the windowed run did not happen.
 */
#include "app/startup/autoplay_session.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplay/auto_player.h"
#include "app/startup/headless_loop.h"
#include "engine/core/director.h"
#include "engine/window/sdl_window.h"

namespace autoplay {
namespace {

// Hold'em first, then Big Two.
std::vector<std::unique_ptr<TableStrategy>> games() {
    std::vector<std::unique_ptr<TableStrategy>> list;
    list.push_back(holdemCheckOrCall());
    list.push_back(bigTwoWeakestSingle());
    return list;
}

}  // namespace

int runAutoplaySession(long hands, const std::optional<engine::WindowOptions>& window) {
    // The clamp comes before the cast so a huge count cannot wrap to a negative int: with a 64-bit
    // long, 3000000000 becomes 2147483647.
    AutoPlayer player(games(), static_cast<int>(std::min<long>(hands, INT_MAX)),
                      [](std::string_view line) {
                          std::fwrite(line.data(), 1, line.size(), stdout);
                          std::fputc('\n', stdout);
                          std::fflush(stdout);
                      });
    engine::Director& director = engine::Director::instance();
    bool ran = false;
    // This first step runs before a window opens, so a player that fails or finishes at once never
    // shows one.
    if (window && player.step() == AutoPlayer::State::Playing) {
        engine::WindowOptions options = *window;
        options.onFrame = [&player, &director] {
            if (player.step() != AutoPlayer::State::Playing) {
                director.end();
            }
        };
        ran = engine::runWindowed(options);
    }
    if (!ran) {
        startup::runHeadless([&player] { return player.step() == AutoPlayer::State::Playing; });
    }
    switch (player.state()) {
        case AutoPlayer::State::Done:
            return 0;
        case AutoPlayer::State::Failed:
            std::fprintf(stderr, "pelora: %s\n", player.error().c_str());
            return kAutoplayFailedStatus;
        case AutoPlayer::State::Playing:
            break;
    }
    std::fprintf(stderr, "pelora: autoplay: the client ended before the games were played\n");
    return kAutoplayFailedStatus;
}

}  // namespace autoplay
