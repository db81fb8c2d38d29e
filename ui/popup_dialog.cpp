/*
 * Sets a popup up in a fixed order, stopping at the first failure, so onLayoutBound can rely on a
 * successful buildLayout. Showing a visible dialog again still runs onShown.
 */
#include "ui/popup_dialog.h"

#include "ui/gui_event_sink.h"
#include "ui/ui_base.h"

bool CPopupDialog::init() {
    if (!engine::Node::init() || !buildLayout()) {
        return false;
    }
    onLayoutBound();
    return true;
}

void CPopupDialog::setVisible(bool visible) {
    engine::Node::setVisible(visible);
    if (visible) {
        onShown();
    }
}

void CPopupDialog::notifyScreenClosed() {
    CGuiEventSink* sink = guiEventSink();
    if (sink == nullptr) {
        return;
    }
    if (CUI_Base* screen = sink->GetCurrentScene()) {
        screen->closed_UI();
    }
}
