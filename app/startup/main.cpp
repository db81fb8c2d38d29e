// The desktop entry point of the client.
//
//   pelora [--server host:port] [--frames N] [--headless] [--trace-wire] [--script FILE]
//          [--record FILE] [--replay FILE] [--autoplay N] [--help]
//
//   --server host:port  reach this server instead of the edition's (also PELORA_SERVER)
//   --frames N          run N frames at the animation interval, then exit (smoke runs)
//   --headless          no window even when a display is there
//   --trace-wire        log every message sent and received, decoded (secrets masked)
//   --script FILE       run an automation script (- reads standard input), then exit
//   --control PATH      take the script's commands over a Unix socket, one connection at a time
//   --record FILE       keep the session (received frames, touches, typing) in FILE
//   --replay FILE       play a recorded session back without a server, then exit
//   --autoplay N        log in, play N Hold'em hands and N Big Two games against the
//                       server's bots, then exit
//   --help              the options, on standard output
//
// Exit status: 0 after the application ended or the frames ran, 1 when the edition's settings
// cannot be read, 2 for a bad command line (an unknown option, a malformed --server or
// PELORA_SERVER), which is told on standard error before anything starts; 3 when the script
// cannot be read, does not parse (both told before anything starts) or fails; 4 when the
// session file cannot be read (told before anything starts) or written, or its replay went
// astray; 5 when the autoplay failed.
//
// PELORA_SANDBOX_STORE_KEY names the sandbox store's private key file (mode 0600): with it, a
// store purchase the server asks for is bought from the sandbox store (host/sandbox_store.h).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/edition.h"
#include "app/session/session_recorder.h"
#include "app/startup/autoplay_session.h"
#include "app/startup/back_key.h"
#include "app/startup/control_socket.h"
#include "app/startup/game_app.h"
#include "app/startup/replay_session.h"
#include "app/startup/script_session.h"
#include "app/startup/typed_digits.h"
#include "app/startup/window_close.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/platform/file_utils.h"
#include "engine/window/sdl_window.h"
#include "host/desktop_host.h"
#include "net/session_file.h"
#include "net/wire_trace.h"

namespace {

engine::WindowOptions windowOptions() {
    engine::WindowOptions options;
    options.icon = "Icon/pelora.png";
    options.onBack = [] { handleBackKey(); };
    options.onClose = [] { handleWindowClose(); };
    options.onKeypadKey = [](char key) { handleTypedKey(key); };
    return options;
}

// Runs the launched client the way the command line asks; the exit status.
int runClient(CGameApp& app, host::DesktopHost& desktopHost, const launch::LaunchOptions& line,
              std::optional<script::Script> automation, script::ControlSocket* control,
              std::optional<session_file::Session> replay) {
    engine::Director& director = engine::Director::instance();
    std::optional<engine::WindowOptions> window;
    if (app.createdWindow()) {
        window = windowOptions();
    }
    if (automation) {
        return script::runScriptSession(std::move(*automation), window);
    }
    if (control) {
        return script::runControlSession(*control, window);
    }
    if (replay) {
        return session::runReplaySession(std::move(*replay), window);
    }
    if (line.autoplay) {
        return autoplay::runAutoplaySession(*line.autoplay, window);
    }
    if (line.frames) {
        // Paced like the real loop, so that the network and the picture loader keep up.
        const float dt = director.getAnimationInterval();
        const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<float>(dt));
        auto next = std::chrono::steady_clock::now();
        for (long frame = 0; frame < *line.frames && !director.isEnded(); ++frame) {
            director.advance(dt);
            next += interval;
            std::this_thread::sleep_until(next);
        }
    } else {
        bool ranWindowed = false;
        if (app.createdWindow()) {
            // A player at the window gets notices in the browser; an unseen run only logs them.
            desktopHost.setOpensPagesInBrowser(true);
            ranWindowed = engine::runWindowed(windowOptions());
            desktopHost.setOpensPagesInBrowser(false);
        }
        if (!ranWindowed) {
            // No display, --headless, or the window would not open: the same frames, unseen.
            director.mainLoop();
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const launch::CommandLine parsed = launch::parseCommandLine(args, std::getenv("PELORA_SERVER"));
    if (std::holds_alternative<launch::HelpRequest>(parsed)) {
        std::fputs(launch::usageText().c_str(), stdout);
        return 0;
    }
    if (const auto* error = std::get_if<launch::UsageError>(&parsed)) {
        // Before anything starts: a bad endpoint must not fall back to the edition's server.
        std::fprintf(stderr, "pelora: %s\n", error->message.c_str());
        std::fprintf(stderr, "Try 'pelora --help' for the options.\n");
        return 2;
    }
    const auto* line = &std::get<launch::LaunchOptions>(parsed);
    setWireTraceEnabled(line->traceWire);
    std::optional<script::Script> automation;
    if (line->script) {
        std::variant<script::Script, std::string> loaded = script::loadScript(*line->script);
        if (const auto* error = std::get_if<std::string>(&loaded)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return script::kScriptFailedStatus;
        }
        automation = std::get<script::Script>(std::move(loaded));
    }
    std::optional<session_file::Session> replay;
    if (line->replay) {
        std::variant<session_file::Session, std::string> read =
            session_file::readFile(*line->replay);
        if (const auto* error = std::get_if<std::string>(&read)) {
            std::fprintf(stderr, "pelora: %s\n", error->c_str());
            return session::kSessionFailedStatus;
        }
        replay = std::get<session_file::Session>(std::move(read));
    }
    std::unique_ptr<script::ControlSocket> control;
    if (line->control) {
        std::string error;
        control = script::ControlSocket::open(*line->control, error);
        if (!control) {
            std::fprintf(stderr, "pelora: %s\n", error.c_str());
            return 2;
        }
    }

    std::string roots;
    for (const std::string& root : engine::FileUtils::instance().getResourceRoots()) {
        roots += (roots.empty() ? "" : ":") + root;
    }
    engine::log("Resources: %s", roots.c_str());
    std::optional<EditionSettings> settings = edition::loadForLaunch(argc, argv);
    if (!settings) {
        return 1;
    }
    engine::log("Edition %d, server %s:%s", settings->edition, settings->host.c_str(),
                settings->port.c_str());
    edition::setCurrent(std::move(*settings));

    host::DesktopHost desktopHost;
    desktopHost.install();
    if (const char* keyFile = std::getenv("PELORA_SANDBOX_STORE_KEY")) {
        std::string error;
        if (auto store = host::SandboxStore::open(keyFile, error)) {
            desktopHost.setSandboxStore(std::move(store));
            engine::log("Store: the sandbox store is open");
        } else {
            engine::log("Store: %s", error.c_str());
        }
    }

    CGameApp::Options options;
    options.headless = line->headless;
    CGameApp app(options);
    app.applicationDidFinishLaunching();

    std::unique_ptr<session::SessionRecorder> recorder;
    if (line->record) {
        std::string error;
        recorder = session::SessionRecorder::start(*line->record, error);
        if (!recorder) {
            std::fprintf(stderr, "pelora: %s\n", error.c_str());
            return session::kSessionFailedStatus;
        }
    }
    int status =
        runClient(app, desktopHost, *line, std::move(automation), control.get(), std::move(replay));
    if (recorder && !recorder->finish()) {
        std::fprintf(stderr, "pelora: the session file \"%s\" could not be written whole\n",
                     line->record->c_str());
        status = status != 0 ? status : session::kSessionFailedStatus;
    }
    return status;
}
