/*
 * Edits a pending copy of the player's options and writes it back only on apply. The copy is
 * loaded when the layout is bound and again at each showing, so cancel has nothing to undo. Music
 * and sound are held as "off" flags, the reverse of what their boxes show: a selected box means 0.
 */
#include "scenes/dialogs/option_dlg.h"

#include "app/game_main.h"
#include "app/stored_options.h"
#include "engine/base/log.h"
#include "engine/platform/sound_switches.h"
#include "engine/platform/user_settings.h"

void COptionDlg::onLayoutBound() {
    for (const auto& box : {m_Man, m_Woman, m_Music, m_Sound}) {
        // The loop runs over temporary copies of the pointers, so the listener captures the box's
        // address and not the loop variable.
        engine::ui::CheckBox* self = box.get();
        box->addEventListener([this, self](engine::Node*, engine::ui::CheckBox::EventType type) {
            On_TouchEvent_CheckBox(*self, type == engine::ui::CheckBox::EventType::SELECTED);
        });
    }
    loadFromMainController();
}

void COptionDlg::onShown() {
    loadFromMainController();
}

void COptionDlg::loadFromMainController() {
    // With no controller the pending values stay as they are and are still shown.
    if (g_GameMain != nullptr) {
        m_PendingVoice = g_GameMain->m_VoiceChoice;
        m_PendingMusicOff = g_GameMain->m_MusicOff;
        m_PendingSoundOff = g_GameMain->m_EffectOff;
    }
    showPending();
}

void COptionDlg::showPending() {
    m_Man->setSelected(m_PendingVoice == 0);
    m_Woman->setSelected(m_PendingVoice != 0);
    m_Music->setSelected(m_PendingMusicOff == 0);
    m_Sound->setSelected(m_PendingSoundOff == 0);
}

void COptionDlg::On_TouchEvent_CheckBox(engine::ui::CheckBox& box, bool selected) {
    // The two voice boxes work as a pair: exactly one of them is selected.
    if (&box == m_Man.get()) {
        m_Woman->setSelected(!selected);
        // Deselecting this box counts as choosing the other: selected false gives voice 1 and
        // turns m_Woman on.
        m_PendingVoice = selected ? 0 : 1;
    } else if (&box == m_Woman.get()) {
        m_Man->setSelected(!selected);
        m_PendingVoice = selected ? 1 : 0;
    } else if (&box == m_Music.get()) {
        m_PendingMusicOff = selected ? 0 : 1;
    } else if (&box == m_Sound.get()) {
        m_PendingSoundOff = selected ? 0 : 1;
    }
}

void COptionDlg::On_TouchEvent_Cancel() {
    setVisible(false);
    notifyScreenClosed();
}

void COptionDlg::On_TouchEvent_Apply() {
    // Closing comes before the null check, so the dialog goes away even when there is no
    // controller to take the values.
    setVisible(false);
    notifyScreenClosed();
    if (g_GameMain == nullptr) {
        return;
    }
    CGameMain& main = *g_GameMain;
    main.m_VoiceChoice = m_PendingVoice;
    main.m_MusicOff = m_PendingMusicOff;
    main.m_EffectOff = m_PendingSoundOff;
    engine::sound_switches::setMusicOn(m_PendingMusicOff == 0);
    engine::sound_switches::setSoundOn(m_PendingSoundOff == 0);
    engine::UserSettings& settings = engine::UserSettings::instance();
    settings.setBoolForKey(kFemaleVoiceKey, m_PendingVoice != 0);
    // The controller already has the new voice, so a failed flush does not take it back for this
    // run.
    if (!settings.flush()) {
        engine::log("Option: the voice choice could not be stored");
    }
}
