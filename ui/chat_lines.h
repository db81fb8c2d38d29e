#pragma once
// What the main controller hands to the chat box (popup 11): incoming chat lines and the game's
// own notices, and the clearing by the lobby and the tables. The chat box implements it; the
// main controller and the screens find it by popup id.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/node.h"

class CChatLines {
public:
    virtual ~CChatLines() = default;
    // `sender` is null for kinds that carry none.
    virtual void addChatMessage(const std::string& text, uint8_t kind,
                                const std::string* sender) = 0;
    virtual void addGameMessage(const std::string& text, engine::Color3B colour) = 0;
    // The lobby and each table start with an empty box.
    virtual void clearChat() = 0;
    // A screen's chat button: the box slides in, wherever it was left.
    virtual void openPanel() {}
    // The tab on the left edge that slides a closed box in. Tables hide it, since their seats
    // sit on that edge and their own chat button opens the box.
    virtual void setOpenTabShown(bool /*shown*/) {}
    // The lines added between beginLines() and the matching endLines() (pairs may nest) are
    // laid out once, at the last endLines(): one message may add many (a table's user list
    // names everyone who sits down), and laying out the whole box for each line cost more than
    // the rest of the message.
    virtual void beginLines() {}
    virtual void endLines() {}
};

// Holds the box's layout for a scope (a message being handled); no box, nothing held.
class ChatLinesBatch {
public:
    explicit ChatLinesBatch(std::shared_ptr<engine::Node> popup)
        : popup_(std::move(popup)), lines_(dynamic_cast<CChatLines*>(popup_.get())) {
        if (lines_ != nullptr) {
            lines_->beginLines();
        }
    }
    ~ChatLinesBatch() {
        if (lines_ != nullptr) {
            lines_->endLines();
        }
    }
    ChatLinesBatch(const ChatLinesBatch&) = delete;
    ChatLinesBatch& operator=(const ChatLinesBatch&) = delete;

private:
    std::shared_ptr<engine::Node> popup_;  // keeps the box alive while it is held
    CChatLines* lines_;
};
