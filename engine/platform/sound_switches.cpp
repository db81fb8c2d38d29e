/*
 * Changes the audio engine first and then saves the choice, so a switch takes effect in the
 * running game even when saving fails. At launch, applyStored goes the other way, from settings to
 * engine, and writes nothing back.
 */
#include "engine/platform/sound_switches.h"

#include "engine/base/log.h"
#include "engine/platform/audio.h"
#include "engine/platform/user_settings.h"

namespace engine::sound_switches {
namespace {

void store(const char* key, bool on) {
    UserSettings& settings = UserSettings::instance();
    settings.setBoolForKey(key, on);
    // Flushed on each change, so the choice does not depend on a later save.
    if (!settings.flush()) {
        log("Audio: could not store the %s switch", key);
    }
}

}  // namespace

void setMusicOn(bool on) {
    Audio::instance().setMusicEnabled(on);
    store(kMusicKey, on);
}

void setSoundOn(bool on) {
    Audio::instance().setEffectsEnabled(on);
    store(kSoundKey, on);
}

void setVoiceOn(bool on) {
    Audio::instance().setVoicesEnabled(on);
    store(kVoiceKey, on);
}

void applyStored() {
    UserSettings& settings = UserSettings::instance();
    Audio& audio = Audio::instance();
    audio.setMusicEnabled(settings.getBoolForKey(kMusicKey, true));
    audio.setEffectsEnabled(settings.getBoolForKey(kSoundKey, true));
    audio.setVoicesEnabled(settings.getBoolForKey(kVoiceKey, true));
}

}  // namespace engine::sound_switches
