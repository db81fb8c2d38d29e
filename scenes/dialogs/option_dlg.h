#pragma once
// COptionDlg: popup 2, the player's options: the spoken voice at the tables (man or woman),
// music and sound effects. The boxes change pending values only; "apply" hands them to the
// main controller and to the audio engine at once and keeps them for the next launch,
// "cancel" drops them (the next showing starts from the main controller's values again).

#include <cstdint>
#include <memory>

#include "engine/widgets/check_box.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class COptionDlg : public CPopupDialog {
    std::shared_ptr<engine::ui::CheckBox> m_Man;
    std::shared_ptr<engine::ui::CheckBox> m_Woman;
    std::shared_ptr<engine::ui::CheckBox> m_Music;
    std::shared_ptr<engine::ui::CheckBox> m_Sound;

public:
    const char* typeName() const override { return "COptionDlg"; }

    void On_TouchEvent_Cancel();
    void On_TouchEvent_Apply();

    int32_t pendingVoice() const { return m_PendingVoice; }
    int32_t pendingMusicOff() const { return m_PendingMusicOff; }
    int32_t pendingSoundOff() const { return m_PendingSoundOff; }

    static constexpr auto kLayout = layout(
        "UI/Option/Node_Option.csb", required(&COptionDlg::m_Man, "bg/man"),
        required(&COptionDlg::m_Woman, "bg/woman"), required(&COptionDlg::m_Music, "bg/music"),
        required(&COptionDlg::m_Sound, "bg/sound"),
        button("bg/cancel", &COptionDlg::On_TouchEvent_Cancel),
        button("bg/apply", &COptionDlg::On_TouchEvent_Apply));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onLayoutBound() override;
    void onShown() override;

private:
    void On_TouchEvent_CheckBox(engine::ui::CheckBox& box, bool selected);
    void loadFromMainController();
    void showPending();

    int32_t m_PendingVoice = 0;     // 0 man, 1 woman
    int32_t m_PendingMusicOff = 0;  // 1 music off
    int32_t m_PendingSoundOff = 0;  // 1 sound effects off
};
