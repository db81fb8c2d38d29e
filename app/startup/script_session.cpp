/*
 * Loads a script from a file or standard input, and drives either a script runner or a control
 * socket from the client's frame loop. Both kinds of session hold a RunnerListening while frames
 * run, and both try the window first and fall back to the headless loop when runWindowed returns
 * false. A script session takes its exit status from the runner's state after the loop has
 * returned.
 */
#include "app/startup/script_session.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/game_main.h"
#include "app/script/script_runner.h"
#include "app/startup/control_socket.h"
#include "app/startup/headless_loop.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/window/sdl_window.h"

namespace script {
namespace {

void printToStandardOutput(std::string_view text) {
    // The view need not end in a null, so its length is passed; the flush lets a reader on a pipe
    // see each piece at once.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

using startup::runHeadless;

// The runner hears the client's log and its messages for as long as the object lives.
class RunnerListening {
public:
    explicit RunnerListening(ScriptRunner& runner) {
        // Both callbacks hold the runner by reference, so it must outlive this object.
        engine::setLogListener([&runner](std::string_view line) { runner.noteLogLine(line); });
        if (g_GameMain != nullptr) {
            g_GameMain->setReceiveObserver(
                [&runner](uint16_t opcode) { runner.noteMessage(opcode); });
        }
    }
    ~RunnerListening() {
        if (g_GameMain != nullptr) {
            g_GameMain->setReceiveObserver(nullptr);
        }
        engine::setLogListener(nullptr);
    }
    // A copy's destructor would clear the listeners while the original still counts on them.
    RunnerListening(const RunnerListening&) = delete;
    RunnerListening& operator=(const RunnerListening&) = delete;
};

void runScript(ScriptRunner& runner, const std::optional<engine::WindowOptions>& window) {
    engine::Director& director = engine::Director::instance();
    if (window) {
        engine::WindowOptions options = *window;
        options.onFrame = [&runner, &director] {
            // One step per frame; the first frame that finds the script passed or failed ends the
            // director.
            if (runner.step() != ScriptRunner::State::Running) {
                director.end();
            }
        };
        if (engine::runWindowed(options)) {
            return;
        }
    }
    runHeadless([&runner] { return runner.step() == ScriptRunner::State::Running; });
}

}  // namespace

std::variant<Script, std::string> loadScript(const std::string& path) {
    std::string source;
    if (path == "-") {
        source.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            return "script: cannot read \"" + path + "\"";
        }
        std::ostringstream text;
        text << in.rdbuf();
        source = text.str();
    }
    std::variant<Script, ParseError> parsed = parseScript(source);
    if (auto* error = std::get_if<ParseError>(&parsed)) {
        // The error goes back as the string alternative, the same way as an unreadable file.
        return error->message;
    }
    return std::get<Script>(std::move(parsed));
}

int runScriptSession(Script script, const std::optional<engine::WindowOptions>& window) {
    ScriptRunner runner(std::move(script), printToStandardOutput);
    {
        // The inner scope detaches the listeners before the state is read, so the "script: done"
        // line below is not fed back to the runner.
        RunnerListening listening(runner);
        runScript(runner, window);
    }
    switch (runner.state()) {
        case ScriptRunner::State::Passed:
            engine::log("script: done");
            return 0;
        case ScriptRunner::State::Failed:
            std::fprintf(stderr, "%s\n", runner.error().c_str());
            return kScriptFailedStatus;
        // Still Running here means the loop returned first, for instance on a closed window: that
        // counts as failure, status 3.
        case ScriptRunner::State::Running:
            break;
    }
    std::fprintf(stderr, "script: the client ended before the script did\n");
    return kScriptFailedStatus;
}

int runControlSession(ControlSocket& control, const std::optional<engine::WindowOptions>& window) {
    RunnerListening listening(control.runner());
    if (window) {
        engine::WindowOptions options = *window;
        options.onFrame = [&control] { control.poll(); };
        if (engine::runWindowed(options)) {
            return 0;
        }
    }
    runHeadless([&control] {
        control.poll();
        // Nothing polled here stops the loop; it lasts until runHeadless returns by itself.
        return true;
    });
    return 0;
}

}  // namespace script
