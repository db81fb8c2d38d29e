#pragma once
// CPopupDialog: the base of the popup dialogs the manager creates. A dialog is a plain engine
// node; its init() loads and binds the dialog's layout (buildLayout, false when the file or a
// required widget is missing, which fails init()), then lets the dialog finish its set-up
// (onLayoutBound). Showing a dialog runs onShown, where a dialog resets or refreshes what it
// shows each time it appears.

#include <memory>

#include "engine/core/node.h"
#include "ui/layout_binding.h"

class CPopupDialog : public engine::Node {
public:
    const char* typeName() const override { return "CPopupDialog"; }
    bool init() override;
    void setVisible(bool visible) override;

protected:
    // Loads and binds the dialog's layout, usually `return attachLayout(*this, kLayout);`.
    // The default builds nothing (a dialog made in code).
    virtual bool buildLayout() { return true; }
    // After a successful buildLayout.
    virtual void onLayoutBound() {}
    // Each time the dialog is shown (after it became visible).
    virtual void onShown() {}

    template <class Self, class Spec>
    bool attachLayout(Self& self, const Spec& spec) {
        m_Root = attachBoundLayout(self, *this, spec).root;
        return m_Root != nullptr;
    }
    // The loaded layout's root; null before buildLayout or without a layout.
    const std::shared_ptr<engine::Node>& layoutRoot() const { return m_Root; }

    // A dialog closed by its own close or cancel button tells the screen below, so that the
    // channel and the lobby can lift their dimming backdrop.
    static void notifyScreenClosed();

private:
    std::shared_ptr<engine::Node> m_Root;
};
