#pragma once
// `pelora --replay FILE`: plays a recorded session (net/session_file.h) back without a server.
// The client runs its own frames; each received frame (and each notice of the connection) is
// handed to it in the frame it was handled in when recorded, and each touch and keyboard input is
// given between the same two frames as it was, so the client meets the same screens frame for
// frame. The player's own saved login is neither read nor written meanwhile: the replay starts with
// the one recorded.
//
// A session that no longer fits the client (a text field the recording typed into is not
// there, a record whose frame passed without it being taken) ends the replay with an error
// naming the record's offset in the file. Main thread only; one replayer at a time.

#include <cstddef>
#include <optional>
#include <string>

#include "net/packet.h"
#include "net/session_file.h"

namespace session {

class SessionReplayer {
public:
    enum class State { Running, Done, Diverged };

    // Takes the main controller's frame source and the saved login; the client goes offline.
    // Call after the launch, before the first frame.
    explicit SessionReplayer(session_file::Session session);
    // Gives both back.
    ~SessionReplayer();
    SessionReplayer(const SessionReplayer&) = delete;
    SessionReplayer& operator=(const SessionReplayer&) = delete;

    // Between two frames (and before the first): gives the inputs recorded here; Done once
    // the frame of the end record is reached.
    State beforeFrame();
    State state() const { return state_; }
    // "replay: ..." once diverged.
    const std::string& error() const { return error_; }
    // The frame the recording ended in.
    uint32_t endFrame() const;

private:
    std::optional<CPacket> frameDueNow();
    std::optional<int32_t> noticeDueNow();
    bool give(const session_file::Record& record);
    void diverge(const session_file::Record& record, const std::string& why);

    uint32_t frame() const;

    session_file::Session session_;
    uint64_t base_;
    size_t next_ = 0;
    State state_ = State::Running;
    std::string error_;
};

}  // namespace session
