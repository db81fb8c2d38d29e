/*
 * Keeps at most one dialog per popup id. The first Create_PopupDialog call constructs, initialises
 * and adds it; later calls return the same object until removeUI empties the slot. Hiding leaves
 * the slot filled, so a dialog shown again is not rebuilt.
 */
#include "ui/ui_manager.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/input/touch.h"
#include "ui/game_message_box.h"
#include "ui/popup_factory.h"

bool CUI_Manager::init() {
    if (!CUI_Base::init()) {
        return false;
    }
    scheduleUpdate();
    return true;
}

void CUI_Manager::update(float /*dt*/) {}

void CUI_Manager::DispatchPacket(CPacket& /*packet*/) {}

std::shared_ptr<engine::Node> CUI_Manager::Create_PopupDialog(int id) {
    if (!popup::isValidId(id)) {
        return nullptr;
    }
    if (m_Dialogs[id]) {
        return m_Dialogs[id];
    }
    std::shared_ptr<engine::Node> dialog = constructPopup(id);
    if (!dialog) {
        engine::log("Create_PopupDialog: no dialog for popup %d", id);
        return nullptr;
    }
    if (!dialog->init()) {
        engine::log("Create_PopupDialog: popup %d failed to initialise", id);
        return nullptr;
    }
    // Stored only after init() succeeds, so a failed dialog leaves the slot empty and the next
    // request tries again.
    m_Dialogs[id] = dialog;
    addChild(dialog, popup::zOrderOf(id));
    return dialog;
}

std::shared_ptr<engine::Node> CUI_Manager::GetUI_Ptr(int id) const {
    return popup::isValidId(id) ? m_Dialogs[id] : nullptr;
}

void CUI_Manager::setDialogVisible(int id, bool visible) {
    if (std::shared_ptr<engine::Node> dialog = GetUI(id)) {
        dialog->setVisible(visible);
    }
}

void CUI_Manager::removeUI(int id) {
    if (!popup::isValidId(id) || !m_Dialogs[id]) {
        return;
    }
    // The child link goes first, while the slot still holds the dialog; emptying the slot then
    // lets a later request build a new one.
    removeChild(m_Dialogs[id], true);
    m_Dialogs[id].reset();
}

void CUI_Manager::CloseUI_All() {
    for (int id = 0; id < popup::kCount; ++id) {
        // These two keep their current visibility, so an open question or chat survives the
        // closing of the rest.
        if (id == popup::kChatBox || id == popup::kMessageBox) {
            continue;
        }
        if (m_Dialogs[id]) {
            m_Dialogs[id]->setVisible(false);
        }
    }
}

// All callers share one box, so a call made while it is open replaces the earlier text, ids and
// context. The context is a plain pointer that must stay valid until the answer.
void CUI_Manager::GameMessageBox(const std::string& text, unsigned type, int32_t okId,
                                 int32_t cancelId, void* context) {
    auto box = std::dynamic_pointer_cast<CGameMessageBox>(GetUI(popup::kMessageBox));
    if (!box) {
        engine::log("GameMessageBox: no message box to show");
        return;
    }
    box->setVisible(true);
    box->SetType(type);
    box->setString(text);
    box->Set_OK_ID(okId);
    box->Set_Cancel_ID(cancelId);
    box->setUserContext(context);
    // The box must be answerable even while a request keeps the rest of the input paused:
    // some replies show a box without giving input back, and a box made before that pause
    // would otherwise stay paused with it.
    engine::Director::instance().touchDispatcher().resumeEventListenersForTarget(box.get(), true);
}
