#pragma once
// CPopupDialog: the base of the popup dialogs the manager creates. A dialog is a plain engine
// node that builds itself from its layout file in init() (false when the layout is missing)
// and may override setVisible to reset or refresh what it shows each time it appears.

#include "engine/core/node.h"

class CPopupDialog : public engine::Node {
public:
    const char* typeName() const override { return "CPopupDialog"; }
    bool init() override { return engine::Node::init(); }

protected:
    // A dialog closed by its own close or cancel button tells the screen below, so that the
    // channel and the lobby can lift their dimming backdrop.
    static void notifyScreenClosed();
};
