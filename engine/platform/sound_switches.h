#pragma once
// The player's three sound switches: music, sound effects and the spoken voices. Each applies
// to the audio engine at once and is kept in the stored settings, so the next launch starts
// with the player's choice. "Effect" is the key the logon reads for the sound-effect flag too.

namespace engine::sound_switches {

inline constexpr const char* kMusicKey = "Music";
inline constexpr const char* kSoundKey = "Effect";
inline constexpr const char* kVoiceKey = "Voice";

void setMusicOn(bool on);
void setSoundOn(bool on);
void setVoiceOn(bool on);

// At launch: each stored switch (on when never stored) into the audio engine.
void applyStored();

}  // namespace engine::sound_switches
