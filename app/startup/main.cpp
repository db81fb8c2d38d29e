// The desktop entry point of the client.
//
//   pelora [--server host:port] [--frames N] [--headless]
//
//   --server host:port  reach this server instead of the edition's (also PELORA_SERVER)
//   --frames N          run N frames at the animation interval, then exit (smoke runs)
//   --headless          no window even when a display is there
//
// Exit status: 0 after the application ended or the frames ran, 1 when the edition's settings
// cannot be read, 2 for a bad command line.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "app/edition.h"
#include "app/startup/game_app.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/window/sdl_window.h"
#include "host/desktop_host.h"

namespace {

struct CommandLine {
    bool headless = false;
    std::optional<long> frames;
};

void printUsage() {
    std::fprintf(stderr, "usage: pelora [--server host:port] [--frames N] [--headless]\n");
}

// --server is read by the edition's endpoint override; here it only needs skipping.
std::optional<CommandLine> parseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--headless") {
            line.headless = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            errno = 0;
            char* end = nullptr;
            const long frames = std::strtol(argv[++i], &end, 10);
            if (errno != 0 || end == argv[i] || *end != '\0' || frames < 0) {
                return std::nullopt;
            }
            line.frames = frames;
        } else if (arg == "--server" && i + 1 < argc) {
            ++i;
        } else if (arg.rfind("--server=", 0) == 0) {
            // the override reads it
        } else {
            return std::nullopt;
        }
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<CommandLine> line = parseCommandLine(argc, argv);
    if (!line) {
        printUsage();
        return 2;
    }

    std::optional<EditionSettings> settings = edition::loadForLaunch(argc, argv);
    if (!settings) {
        return 1;
    }
    engine::log("Edition %d, server %s:%s", settings->edition, settings->host.c_str(),
                settings->port.c_str());
    edition::setCurrent(std::move(*settings));

    host::DesktopHost desktopHost;
    desktopHost.install();

    CGameApp::Options options;
    options.headless = line->headless;
    CGameApp app(options);
    app.applicationDidFinishLaunching();

    engine::Director& director = engine::Director::instance();
    if (line->frames) {
        // Paced like the real loop, so that the network and the picture loader keep up.
        const float dt = director.getAnimationInterval();
        const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<float>(dt));
        auto next = std::chrono::steady_clock::now();
        for (long frame = 0; frame < *line->frames && !director.isEnded(); ++frame) {
            director.advance(dt);
            next += interval;
            std::this_thread::sleep_until(next);
        }
    } else if (!app.createdWindow() || !engine::runWindowed()) {
        // No display, --headless, or the window would not open: the same frames, unseen.
        director.mainLoop();
    }
    return 0;
}
