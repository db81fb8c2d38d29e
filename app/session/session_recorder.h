#pragma once
// `pelora --record FILE`: keeps every frame the client receives, every notice of the
// connection it takes (connect failed, connection lost) and every touch and keyboard input,
// each with the frame number it happened in, in a session file (net/session_file.h)
// that `--replay` plays back. A password field's text is kept masked; frames the client sends
// are not kept at all, so neither a password nor a logon proof ever reaches the file.
//
// Main thread only. One recorder at a time: it takes the main controller's frame tap, the
// touch dispatcher's observer and the text fields' keyboard listener while it lives.

#include <cstdio>
#include <memory>
#include <string>

#include "net/session_file.h"

namespace session {

// The frames the director has run since `base` (its count when a recording or a replay
// started): the frame number of the session file.
uint32_t framesSince(uint64_t base);
uint64_t directorFrames();

class SessionRecorder {
public:
    // Creates (or empties) the file, readable by this user only, and writes its header; null
    // with `error` set when it cannot. Call after the launch, before the first frame.
    static std::unique_ptr<SessionRecorder> start(const std::string& path, std::string& error);
    // Finishes the file when finish() was not called.
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Stops listening, writes the end record at the current frame and closes the file; false
    // when the file could not be written whole.
    bool finish();
    // Records written so far, the end aside.
    size_t records() const { return records_; }

private:
    SessionRecorder(std::FILE* file, std::string path);
    void listen();
    void stopListening();
    void write(const session_file::Record& record);

    std::FILE* file_;
    std::string path_;
    uint32_t frame() const { return framesSince(base_); }

    uint64_t base_;
    size_t records_ = 0;
    bool failed_ = false;
    bool finished_ = false;
};

}  // namespace session
