/*
 * Turns what happens in the running client into a stream of records in a session file. The
 * callbacks installed by listen() each build one record, stamp it with the current frame relative
 * to base_ and pass it to write(), which appends it at once. The order in the file is therefore
 * the order in which the callbacks ran. A failed write does not stop the recording; it sets
 * failed_, which is never cleared and which finish() reports.
 */
#include "app/session/session_recorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "app/game_main.h"
#include "app/saved_login.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/input/touch.h"
#include "engine/widgets/text_field.h"

namespace session {
namespace {

using engine::TouchDispatcher;
using engine::ui::TextField;
namespace sf = session_file;

// Cancelled leaves the switch for the final return, so a value outside the enum is also recorded
// as cancelled and every path returns something.
sf::TouchPhase phaseOf(TouchDispatcher::Phase phase) {
    switch (phase) {
        case TouchDispatcher::Phase::Began:
            return sf::TouchPhase::Began;
        case TouchDispatcher::Phase::Moved:
            return sf::TouchPhase::Moved;
        case TouchDispatcher::Phase::Ended:
            return sf::TouchPhase::Ended;
        case TouchDispatcher::Phase::Cancelled:
            break;
    }
    return sf::TouchPhase::Cancelled;
}

sf::TextAction actionOf(TextField::KeyboardInput input) {
    switch (input) {
        case TextField::KeyboardInput::Insert:
            return sf::TextAction::Insert;
        case TextField::KeyboardInput::DeleteBackward:
            return sf::TextAction::DeleteBackward;
        case TextField::KeyboardInput::Close:
            return sf::TextAction::CloseKeyboard;
        case TextField::KeyboardInput::Clear:
            break;
    }
    return sf::TextAction::Clear;
}

}  // namespace

uint64_t directorFrames() {
    return engine::Director::instance().frameCount();
}

// The subtraction is unsigned, so a count below base would wrap to a huge number; it gives 0
// instead. With base 100 and a count of 130 the result is 30.
uint32_t framesSince(uint64_t base) {
    const uint64_t now = directorFrames();
    return static_cast<uint32_t>(now >= base ? now - base : 0);
}

std::unique_ptr<SessionRecorder> SessionRecorder::start(const std::string& path,
                                                        std::string& error) {
    // The file holds what the player saw and typed (passwords masked): this user's only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write the session file \"" + path + "\" (" + std::strerror(errno) + ")";
        return nullptr;
    }
    // On success the stream owns the descriptor and fclose closes both. On failure the descriptor
    // is still ours, hence the close below.
    std::FILE* file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        error = "cannot write the session file \"" + path + "\"";
        return nullptr;
    }
    // The constructor is private, so make_unique cannot call it. From here the recorder owns the
    // file, and frame 0 of the recording is the director's count at this moment.
    std::unique_ptr<SessionRecorder> recorder(new SessionRecorder(file, path));
    // The header carries the saved login's id, which the replayer puts in place before it plays
    // the records.
    const std::vector<uint8_t> header = sf::encodeHeader(readSavedLogin("").id);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        recorder->failed_ = true;
    }
    // Comes after the header is written, so no record can get in front of it.
    recorder->listen();
    engine::log("record: session to %s", path.c_str());
    return recorder;
}

SessionRecorder::SessionRecorder(std::FILE* file, std::string path)
    : file_(file), path_(std::move(path)), base_(directorFrames()) {}

// The result of finish() is lost here; call it explicitly to learn whether the file is whole.
SessionRecorder::~SessionRecorder() {
    if (!finished_) {
        finish();
    }
}

// The callbacks hold a bare this, so they must be gone before the recorder is. finish() sees to
// that through stopListening(). Without a main controller, touches and text are still recorded.
void SessionRecorder::listen() {
    if (g_GameMain != nullptr) {
        g_GameMain->setFrameTap([this](const CPacket& packet) {
            sf::Received received;
            received.opcode = packet.opcode();
            received.payload.assign(packet.payload(), packet.payload() + packet.writePos());
            write({frame(), std::move(received)});
        });
        g_GameMain->setNoticeTap([this](int32_t code) { write({frame(), sf::Notice{code}}); });
    }
    engine::Director::instance().touchDispatcher().setObserver(
        [this](TouchDispatcher::Phase phase, int id, engine::Vec2 point) {
            write({frame(), sf::Touch{phaseOf(phase), id, point.x, point.y}});
        });
    TextField::setKeyboardListener(
        [this](const TextField& field, TextField::KeyboardInput input, std::string_view text) {
            sf::Text typed{actionOf(input), field.pathFromRoot(), std::string(text)};
            // Masked before the record is built into bytes, so the typed password never reaches
            // write().
            if (field.isPasswordEnabled()) {
                typed.text = sf::maskedText(text);
            }
            write({frame(), std::move(typed)});
        });
}

void SessionRecorder::stopListening() {
    if (g_GameMain != nullptr) {
        g_GameMain->setFrameTap(nullptr);
        g_GameMain->setNoticeTap(nullptr);
    }
    engine::Director::instance().touchDispatcher().setObserver(nullptr);
    TextField::setKeyboardListener(nullptr);
}

void SessionRecorder::write(const session_file::Record& record) {
    const std::vector<uint8_t> bytes = sf::encodeRecord(record);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
    }
    // The end record is written through here too but is left out of the count.
    if (!std::holds_alternative<sf::End>(record.event)) {
        ++records_;
    }
}

// May be called again: later calls leave the closed file alone and return the same result.
bool SessionRecorder::finish() {
    if (finished_) {
        return !failed_;
    }
    finished_ = true;
    // The callbacks go first, so nothing can be written after the end record.
    stopListening();
    write({frame(), sf::End{}});
    // fclose writes out what is still buffered, so a full disk may show up only here.
    if (std::fclose(file_) != 0) {
        failed_ = true;
    }
    file_ = nullptr;
    engine::log("record: %zu records to %s%s", records_, path_.c_str(),
                failed_ ? " (the file could not be written whole)" : "");
    return !failed_;
}

}  // namespace session
