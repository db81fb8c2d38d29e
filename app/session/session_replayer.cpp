/*
 * Feeds a recorded session back to the client along two paths that share one position, next_.
 * beforeFrame(), called between frames, gives the touches and text that are due and stops at a
 * received packet or a notice. The main controller then pulls those through the sources installed
 * in the constructor. Since each path looks only at the record at next_, records are used strictly
 * in file order. One that is not taken in its frame is found late by the next beforeFrame(), which
 * ends the replay as diverged.
 */
#include "app/session/session_replayer.h"

#include <cstring>
#include <utility>

#include "app/game_main.h"
#include "app/saved_login.h"
#include "app/session/session_recorder.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/input/touch.h"
#include "engine/widgets/text_field.h"

namespace session {
namespace {

namespace sf = session_file;
using engine::ui::TextField;

// Rebuilds the packet from the opcode and the payload bytes; prepareReceive() supplies the buffer
// they are copied into. An empty payload skips the copy, as an empty vector's data() may be null.
CPacket packetOf(const sf::Received& received) {
    CPacket packet(received.opcode);
    if (!received.payload.empty()) {
        std::memcpy(packet.prepareReceive(static_cast<uint32_t>(received.payload.size())),
                    received.payload.data(), received.payload.size());
    }
    return packet;
}

// The kinds that beforeFrame() gives itself. give() relies on this: it treats whatever is not a
// touch as text, and std::get would throw on another kind.
bool isInput(const sf::Record& record) {
    return std::holds_alternative<sf::Touch>(record.event) ||
           std::holds_alternative<sf::Text>(record.event);
}

void giveTouch(const sf::Touch& touch) {
    engine::TouchDispatcher& touches = engine::Director::instance().touchDispatcher();
    const engine::Vec2 point{touch.x, touch.y};
    switch (touch.phase) {
        case sf::TouchPhase::Began:
            touches.touchBegan(touch.id, point);
            break;
        case sf::TouchPhase::Moved:
            touches.touchMoved(touch.id, point);
            break;
        case sf::TouchPhase::Ended:
            touches.touchEnded(touch.id, point);
            break;
        case sf::TouchPhase::Cancelled:
            touches.touchCancelled(touch.id, point);
            break;
    }
}

}  // namespace

// The argument has been moved into session_, so the body must read session_ and not session. The
// sources hold a bare this, which is why the destructor takes them out again.
SessionReplayer::SessionReplayer(sf::Session session)
    : session_(std::move(session)), base_(directorFrames()) {
    setSavedLoginForReplay(session_.savedLoginId);
    if (g_GameMain != nullptr) {
        g_GameMain->setOffline(true);
        g_GameMain->setFrameSource([this] { return frameDueNow(); });
        g_GameMain->setNoticeSource([this] { return noticeDueNow(); });
    }
    engine::log("replay: %zu records, %u frames", session_.records.size(), endFrame());
}

SessionReplayer::~SessionReplayer() {
    if (g_GameMain != nullptr) {
        g_GameMain->setFrameSource(nullptr);
        g_GameMain->setNoticeSource(nullptr);
    }
    setSavedLoginForReplay(std::nullopt);
}

uint32_t SessionReplayer::frame() const {
    return framesSince(base_);
}

// Takes the last record's frame, so it relies on the records being in frame order; 0 when there
// are none.
uint32_t SessionReplayer::endFrame() const {
    return session_.records.empty() ? 0 : session_.records.back().frame;
}

// Leaving Running is what stops the replay: beforeFrame() and both sources check the state before
// they touch another record. next_ stays on the record that failed.
void SessionReplayer::diverge(const sf::Record& record, const std::string& why) {
    error_ = "replay: the record at offset " + std::to_string(record.offset) + " (frame " +
             std::to_string(record.frame) + "): " + why;
    state_ = State::Diverged;
    engine::log("%s", error_.c_str());
}

// Example: a touch at 5, a packet at 5, a touch at 6. At frame 5 the first touch is given and the
// loop stops at the packet, which the frame itself should take. At frame 6 the second touch is
// given; had the packet been left, 5 < 6 would end the replay instead.
SessionReplayer::State SessionReplayer::beforeFrame() {
    const uint32_t now = frame();
    while (state_ == State::Running && next_ < session_.records.size()) {
        const sf::Record& record = session_.records[next_];
        if (record.frame > now) {
            break;
        }
        // Tested before the check for lateness, so an end record whose frame has already passed
        // still counts as done.
        if (std::holds_alternative<sf::End>(record.event)) {
            state_ = State::Done;
            engine::log("replay: done at frame %u", now);
            break;
        }
        if (record.frame < now) {
            diverge(record, "its frame passed at frame " + std::to_string(now) +
                                " and the client did not take it");
            break;
        }
        if (!isInput(record)) {
            break;  // a received frame or a notice: the frame that runs next takes it
        }
        if (!give(record)) {
            break;
        }
        ++next_;
    }
    return state_;
}

// Returns the packet only when it is the very next record and belongs to this exact frame. A late
// one is refused too, and left for beforeFrame() to report. Each call hands out one packet, so
// several in a frame need several calls.
std::optional<CPacket> SessionReplayer::frameDueNow() {
    if (state_ != State::Running || next_ >= session_.records.size()) {
        return std::nullopt;
    }
    const sf::Record& record = session_.records[next_];
    const auto* received = std::get_if<sf::Received>(&record.event);
    if (received == nullptr || record.frame != frame()) {
        return std::nullopt;
    }
    ++next_;
    return packetOf(*received);
}

// Same rule as frameDueNow(). A notice recorded behind a packet is held back until that packet has
// been taken, which keeps their recorded order.
std::optional<int32_t> SessionReplayer::noticeDueNow() {
    if (state_ != State::Running || next_ >= session_.records.size()) {
        return std::nullopt;
    }
    const sf::Record& record = session_.records[next_];
    const auto* notice = std::get_if<sf::Notice>(&record.event);
    if (notice == nullptr || record.frame != frame()) {
        return std::nullopt;
    }
    ++next_;
    return notice->code;
}

bool SessionReplayer::give(const sf::Record& record) {
    if (const auto* touch = std::get_if<sf::Touch>(&record.event)) {
        giveTouch(*touch);
        return true;
    }
    const auto& typed = std::get<sf::Text>(record.event);
    const std::shared_ptr<engine::Scene>& scene = engine::Director::instance().runningScene();
    // Looked up again for each record, because the running scene can change between two of them.
    // No running scene ends the same way as a missing field.
    std::shared_ptr<TextField> field = scene ? scene->findAs<TextField>(typed.path) : nullptr;
    if (!field) {
        diverge(record, "no text field \"" + typed.path + "\"");
        return false;
    }
    // Stays true for Clear, which gives no result to check.
    bool took = true;
    switch (typed.action) {
        case sf::TextAction::Insert:
            // For a password field this is the masked text the recorder stored, not what the
            // player typed.
            took = field->typeText(typed.text);
            break;
        case sf::TextAction::DeleteBackward:
            took = field->typeBackspace();
            break;
        case sf::TextAction::CloseKeyboard:
            // Asked before the keyboard is closed, since what matters is whether the field had it
            // when the close arrived.
            took = field->isAttachedWithIME();
            field->closeKeyboard();
            break;
        case sf::TextAction::Clear:
            field->clearTyped();
            break;
    }
    if (!took) {
        diverge(record, "the field \"" + typed.path + "\" does not have the keyboard");
        return false;
    }
    return true;
}

}  // namespace session
