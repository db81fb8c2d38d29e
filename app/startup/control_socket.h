#pragma once
// `pelora --control PATH`: the script commands over a local Unix socket, for tools. One
// connection at a time (others wait in the queue until it closes); each line is a command,
// answered when it ends with "ok", or "error: script:LINE: ..." (LINE counts the
// connection's lines). A dump without a file sends the screen's lines before its "ok". A tool
// that shuts down its sending side still gets every answer before the socket closes.
//
// The socket is made 0600 in a directory that only this user may enter (a bare name goes in
// $XDG_RUNTIME_DIR); a directory others can reach is refused, since anyone reaching the socket
// could drive the client. Polled once a frame on the main thread; nothing blocks.

#include <deque>
#include <memory>
#include <string>

#include "app/script/script_runner.h"

namespace script {

class ControlSocket {
public:
    // The longest command line, and the most unsent reply kept for a slow reader; past either
    // the connection is closed.
    static constexpr size_t kMaxLineBytes = 4096;
    static constexpr size_t kMaxPendingReplyBytes = 1 << 20;
    // Lines sent ahead of the one running; more closes the connection.
    static constexpr size_t kMaxQueuedLines = 1000;

    // Listens at `path`; null with `error` set when it cannot.
    static std::unique_ptr<ControlSocket> open(const std::string& path, std::string& error);
    ~ControlSocket();
    ControlSocket(const ControlSocket&) = delete;
    ControlSocket& operator=(const ControlSocket&) = delete;

    // Accepts a waiting connection when none is open, reads what came, runs the due lines,
    // sends what is ready.
    void poll();

    const std::string& path() const { return path_; }
    // The lines in flight (tests feed it the client's log and messages).
    ScriptRunner& runner() { return runner_; }

private:
    ControlSocket(int listener, std::string path);
    void accept();
    void read();
    void takeLine(std::string line);
    // Hands the runner the next queued line that parses (answering those that do not); false
    // when none is left.
    bool feedNextLine();
    void reply(std::string_view text);
    void flush();
    void closeConnection();

    int listener_ = -1;
    int connection_ = -1;
    std::string path_;
    ScriptRunner runner_;
    std::string input_;
    std::deque<std::string> queued_;
    std::string output_;
    int lineNumber_ = 0;
    bool closeWhenIdle_ = false;
    bool inputEnded_ = false;  // the tool shut its side: answer what it sent, then close
};

// Where `--control PATH` puts its socket: PATH itself when it names a directory, else
// $XDG_RUNTIME_DIR/PATH; "" when a bare name is given and XDG_RUNTIME_DIR is not set.
std::string controlSocketPath(const std::string& path);

}  // namespace script
