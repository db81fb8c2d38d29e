// The stored settings on any file: loading never faults, a value set and flushed reads back
// after a restart, and the password key never survives a flush (whatever the file held).

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/platform/file_utils.h"
#include "engine/platform/user_settings.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        engine::FileUtils::instance().setWritablePathForTesting(fuzz::processTempDir().string() +
                                                                "/");
        return true;
    }();
    (void)ready;
    auto& settings = engine::UserSettings::instance();
    fuzz::FuzzInput in(data, size);
    const std::string key = in.text(in.byte() % 16);
    const std::string value = in.text(in.byte() % 32);
    const std::string file = in.text(in.remaining());
    {
        std::ofstream out(settings.filePath(), std::ios::binary | std::ios::trunc);
        out << file;
    }
    settings.reloadForTesting();
    (void)settings.getStringForKey(key);
    (void)settings.getBoolForKey(key);
    (void)settings.hasKey(key);
    settings.setStringForKey(key, value);
    settings.setStringForKey(engine::UserSettings::kPasswordKey, "never-stored");
    const bool kept = settings.getStringForKey(key) == value;
    if (settings.flush()) {
        settings.reloadForTesting();
        FUZZ_CHECK(settings.getStringForKey(key) == value || !kept);
        FUZZ_CHECK(!settings.hasKey(engine::UserSettings::kPasswordKey));
    }
    return 0;
}
