#pragma once
// CUI_Base: the base layer of every full-screen screen (loading, login, channel, lobby, each
// table) and of the popup manager. The main controller talks to whatever screen is current
// through the two hooks below; everything else a screen does goes through the layer's own
// init() (build the screen; false when its layout is missing) and update(dt).

#include "engine/core/scene.h"

class CPacket;

class CUI_Base : public engine::Layer {
public:
    const char* typeName() const override { return "CUI_Base"; }

    // Every complete incoming message while this screen is current, before the main controller
    // sees it. Both read the same packet with one read position: a screen that reads a message
    // whole leaves nothing for the main controller. The default ignores the message.
    virtual void DispatchPacket(CPacket& /*packet*/) {}

    // A popup opened over this screen was closed by the player. The default does nothing.
    virtual void closed_UI() {}

    // The main controller's mail list changed while this screen is current: screens with a
    // mail badge (the channel screen and the lobby) redraw it. The default does nothing.
    virtual void Set_MailCount() {}
};
