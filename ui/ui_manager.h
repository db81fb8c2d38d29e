#pragma once
// CUI_Manager: owns the popup dialogs, one slot per popup id (0..16). A dialog is created on
// first use, added at its id's z-order, kept for the life of the process and shown and hidden
// by id; visibility lives in the dialogs themselves. The main controller adds the one manager
// above every screen and reaches it through its popup wrappers.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/popup_ids.h"
#include "ui/ui_base.h"

class CGameMessageBox;

class CUI_Manager : public CUI_Base {
public:
    const char* typeName() const override { return "CUI_Manager"; }
    bool init() override;
    void update(float dt) override;
    void DispatchPacket(CPacket& packet) override;

    // The dialog of `id`, built and initialised on first use; nullptr for an id outside the
    // table, an id without a dialog, or a dialog whose init() failed (the slot stays empty).
    std::shared_ptr<engine::Node> Create_PopupDialog(int id);
    std::shared_ptr<engine::Node> GetUI(int id) { return Create_PopupDialog(id); }
    // The slot as it is, never creating anything.
    std::shared_ptr<engine::Node> GetUI_Ptr(int id) const;
    // Creates the dialog if needed, then runs its setVisible (where dialogs refresh).
    void setDialogVisible(int id, bool visible);
    // Drops the dialog; the next GetUI builds a fresh one.
    void removeUI(int id);
    // Hides every existing dialog but the chat box and the message box; creates nothing.
    void CloseUI_All();

    // Fills and shows the one message box: a second call replaces what a box still open shows.
    void GameMessageBox(const std::string& text, unsigned type, int32_t okId, int32_t cancelId,
                        void* context);

private:
    std::array<std::shared_ptr<engine::Node>, popup::kCount> m_Dialogs{};
};
