#pragma once
// The options the player chose, kept across launches: music ("Music", the audio switch's own
// key) and the spoken voice at the tables ("FemaleVoice"). The sound-effect switch ("Effect")
// is read by the logon itself.

#include "app/game_main.h"
#include "engine/platform/sound_switches.h"
#include "engine/platform/user_settings.h"

inline constexpr const char* kFemaleVoiceKey = "FemaleVoice";

inline void readStoredOptions(CGameMain& main) {
    engine::UserSettings& settings = engine::UserSettings::instance();
    main.m_MusicOff = settings.getBoolForKey(engine::sound_switches::kMusicKey, true) ? 0 : 1;
    main.m_VoiceChoice = settings.getBoolForKey(kFemaleVoiceKey, false) ? 1 : 0;
}
