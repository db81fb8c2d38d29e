// The stored settings on any file: loading never faults, a flush never fails (what is kept is
// text JSON can hold), a value set and flushed reads back after a restart, and the password
// key never survives a flush (whatever the file held). The
// file is kept in memory: what it holds is under test here, not the atomic replacement on disk
// (the settings' own tests cover that with real files).

#include <cstdint>
#include <optional>
#include <string>

#include "engine/platform/user_settings.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::optional<std::string> stored;
    static const bool ready = [] {
        engine::UserSettings::instance().setFileAccessForTesting(
            {[](const std::string&) { return stored; },
             [](const std::string&, const std::string& contents) {
                 stored = contents;
                 return true;
             }});
        return true;
    }();
    (void)ready;
    auto& settings = engine::UserSettings::instance();
    fuzz::FuzzInput in(data, size);
    const std::string key = in.text(in.byte() % 16);
    const std::string value = in.text(in.byte() % 32);
    stored = in.text(in.remaining());
    settings.reloadForTesting();
    (void)settings.getStringForKey(key);
    (void)settings.getBoolForKey(key);
    (void)settings.hasKey(key);
    settings.setStringForKey(key, value);
    settings.setStringForKey(engine::UserSettings::kPasswordKey, "never-stored");
    const bool kept = settings.getStringForKey(key) == value;
    // Whatever the file held and whatever was set, what is kept can be written: the values
    // read from the file are JSON text, and a value that is not UTF-8 is refused when set.
    FUZZ_CHECK(settings.flush());
    settings.reloadForTesting();
    FUZZ_CHECK(settings.getStringForKey(key) == value || !kept);
    FUZZ_CHECK(!settings.hasKey(engine::UserSettings::kPasswordKey));
    return 0;
}
