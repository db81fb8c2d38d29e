/*
 * Serves script commands over a Unix socket, driven by one poll per frame. Bytes read from the
 * connection gather in input_, whole lines move to queued_, and feedNextLine parses them one at a
 * time into the runner. The runner's text and line results come back through reply into output_,
 * which flush sends as far as the socket accepts. Closing the connection empties all of these, so
 * the next client starts fresh. open must succeed before there is an object to poll.
 */
#include "app/startup/control_socket.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/base/log.h"

namespace script {
namespace {

// Only the owner may reach anything in the socket's directory.
std::string directoryProblem(const std::string& socketPath) {
    std::string directory = std::filesystem::path(socketPath).parent_path().string();
    if (directory.empty()) {
        directory = ".";
    }
    struct stat info {};
    if (::stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return "no directory \"" + directory + "\"";
    }
    // Any group or other permission bit refuses the directory: 0750 leaves 0050 after the mask,
    // while 0700 leaves nothing.
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return "\"" + directory + "\" is open to other users (it must be 0700 and this user's)";
    }
    return {};
}

}  // namespace

std::string controlSocketPath(const std::string& path) {
    if (path.find('/') != std::string::npos) {
        return path;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') {
        return {};
    }
    return std::string(runtime) + "/" + path;
}

std::unique_ptr<ControlSocket> ControlSocket::open(const std::string& given, std::string& error) {
    const std::string path = controlSocketPath(given);
    if (path.empty()) {
        error = "--control \"" + given + "\": XDG_RUNTIME_DIR is not set; give a path";
        return nullptr;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Equality is refused too, because the terminating null needs a byte: with a 108-byte sun_path
    // the longest path is 107 characters.
    if (path.size() >= sizeof address.sun_path) {
        error = "--control \"" + path + "\": the path is too long for a socket";
        return nullptr;
    }
    if (std::string problem = directoryProblem(path); !problem.empty()) {
        error = "--control \"" + path + "\": " + problem;
        return nullptr;
    }
    struct stat existing {};
    // lstat looks at the entry itself, so a symbolic link is refused even when it points to a
    // socket.
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = "--control \"" + path + "\": something that is no socket is there";
            return nullptr;
        }
        ::unlink(path.c_str());  // a socket an earlier run left behind
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("--control: no socket: ") + std::strerror(errno);
        return nullptr;
    }
    // Made 0600 once bound; the directory keeps others out meanwhile.
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(path.c_str(), S_IRUSR | S_IWUSR) != 0 || ::listen(listener, 4) != 0) {
        // The message is built before the close, which could overwrite errno.
        error = "--control \"" + path + "\": " + std::strerror(errno);
        ::close(listener);
        return nullptr;
    }
    engine::log("Control socket: %s", path.c_str());
    return std::unique_ptr<ControlSocket>(new ControlSocket(listener, path));
}

ControlSocket::ControlSocket(int listener, std::string path)
    : listener_(listener),
      path_(std::move(path)),
      runner_(Script{}, [this](std::string_view text) { reply(text); }) {
    // Both callbacks capture this, so the object must stay at one address; copying is deleted and
    // open hands out a pointer.
    runner_.setLineListener([this](const Command&, const std::string* error) {
        reply(error ? "error: " + *error + "\n" : std::string("ok\n"));
    });
}

ControlSocket::~ControlSocket() {
    closeConnection();
    ::close(listener_);
    ::unlink(path_.c_str());
}

void ControlSocket::poll() {
    if (connection_ < 0) {
        accept();
    }
    if (connection_ >= 0 && !inputEnded_) {
        read();
    }
    // Lines run in the order they came, each answered as it ends; a frame runs lines until one
    // waits or acts (the next line then sees the following frame).
    for (size_t ran = 0; ran <= kMaxQueuedLines; ++ran) {
        if (!runner_.hasUnfinishedLines() && !feedNextLine()) {
            break;
        }
        const ScriptRunner::State state = runner_.step();
        if (state == ScriptRunner::State::Failed) {
            runner_.skipFailedLine();  // told already; the connection's next line goes on
        } else if (state == ScriptRunner::State::Running) {
            break;
        }
    }
    // No runner step is in progress here, so the runner can be emptied. Unsent output is dropped
    // with the connection, and the flush below then finds nothing to do.
    if (closeWhenIdle_) {
        closeConnection();
    }
    flush();
    // A tool that has sent all it will (closed its side) gets every answer, then the close.
    if (inputEnded_ && queued_.empty() && !runner_.hasUnfinishedLines() && output_.empty()) {
        closeConnection();
    }
}

void ControlSocket::accept() {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) {
        return;  // nobody waiting
    }
    connection_ = connection;
    // Line numbers in errors restart at 1 for the new connection.
    lineNumber_ = 0;
    closeWhenIdle_ = false;
    inputEnded_ = false;
    input_.clear();
    output_.clear();
}

void ControlSocket::read() {
    char buffer[4096];
    while (connection_ >= 0) {
        const ssize_t got = ::recv(connection_, buffer, sizeof buffer, 0);
        // Zero means the peer closed its sending side; replies can still go out. Text left without
        // a newline still counts as a line.
        if (got == 0) {
            inputEnded_ = true;
            if (!input_.empty()) {
                takeLine(std::move(input_));  // the last line, without its newline
                input_.clear();
            }
            return;
        }
        if ((got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            closeConnection();
            return;
        }
        if (got < 0) {
            return;  // nothing more for now
        }
        input_.append(buffer, static_cast<size_t>(got));
        size_t newline = 0;
        // Input "a\nb\nc" queues two lines and leaves "c" in input_ for a later read. If takeLine
        // closes the connection, input_ is emptied too, which ends this loop and the outer one.
        while ((newline = input_.find('\n')) != std::string::npos) {
            std::string line = input_.substr(0, newline);
            input_.erase(0, newline + 1);
            takeLine(std::move(line));
        }
        if (input_.size() > kMaxLineBytes) {
            engine::log("Control socket: a line longer than %zu bytes, closing", kMaxLineBytes);
            closeConnection();
        }
    }
}

void ControlSocket::takeLine(std::string line) {
    if (line.size() > kMaxLineBytes || queued_.size() >= kMaxQueuedLines) {
        engine::log("Control socket: too much sent ahead, closing");
        closeConnection();
        return;
    }
    queued_.push_back(std::move(line));
}

bool ControlSocket::feedNextLine() {
    while (!queued_.empty()) {
        const std::string line = std::move(queued_.front());
        queued_.pop_front();
        // Lines that fail to parse are answered here without reaching the runner. A line that
        // parses to no command raises lineNumber_ but gets no answer, and the loop goes on to the
        // next.
        auto parsed = parseLine(line, ++lineNumber_);
        if (auto* error = std::get_if<ParseError>(&parsed)) {
            reply("error: " + error->message + "\n");
            continue;
        }
        if (auto& command = std::get<std::optional<Command>>(parsed)) {
            Script one;
            one.commands.push_back(std::move(*command));
            runner_.append(std::move(one));
            return true;
        }
    }
    return false;
}

void ControlSocket::reply(std::string_view text) {
    if (connection_ < 0 || closeWhenIdle_) {
        return;
    }
    output_.append(text);
    // The limit is checked after appending, so output_ may pass 1048576 bytes by the last text;
    // later replies are then ignored.
    if (output_.size() > kMaxPendingReplyBytes && !closeWhenIdle_) {
        // Closed after the frame's lines ran: this may be called from inside one of them.
        engine::log("Control socket: the reader is too slow, closing");
        closeWhenIdle_ = true;
    }
}

void ControlSocket::flush() {
    while (connection_ >= 0 && !output_.empty()) {
        // MSG_NOSIGNAL makes a vanished reader an error return instead of a SIGPIPE that would end
        // the process. After a partial send the loop tries again with the rest.
        const ssize_t sent = ::send(connection_, output_.data(), output_.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                closeConnection();
            }
            return;
        }
        output_.erase(0, static_cast<size_t>(sent));
    }
}

void ControlSocket::closeConnection() {
    if (connection_ >= 0) {
        ::close(connection_);
        connection_ = -1;
    }
    // What the closed connection asked for and has not finished is nobody's any more.
    runner_.dropUnfinished();
    queued_.clear();
    input_.clear();
    output_.clear();
    closeWhenIdle_ = false;
    inputEnded_ = false;
}

}  // namespace script
