#pragma once
// What the main controller hands to the chat box (popup 11): incoming chat lines and the game's
// own notices, and the clearing by the lobby and the tables. The chat box implements it; the
// main controller and the screens find it by popup id.

#include <cstdint>
#include <string>

#include "engine/core/geometry.h"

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
};
