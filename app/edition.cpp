/*
 * Finds the build edition's settings in the JSON file, keeps one process-wide copy behind a mutex,
 * and derives page addresses from settings handed in. loadForLaunch returns its result without
 * storing it, so an endpoint override reaches current() only once the caller passes those settings
 * to setCurrent. If current() is asked first, it fills the copy from the file alone and keeps it
 * until setCurrent replaces it.
 */
#include "app/edition.h"

#include <mutex>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace edition {

namespace {

constexpr const char* kSettingsFile = "editions.json";

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold settingsMutex() while using this reference; an empty optional means that nothing has been
// loaded or set yet.
std::optional<EditionSettings>& storedSettings() {
    static std::optional<EditionSettings> settings;
    return settings;
}

}  // namespace

std::string settingsFilePath() {
    return engine::FileUtils::instance().fullPathForFilename(kSettingsFile);
}

std::optional<EditionSettings> loadForLaunch(int argc, char** argv) {
    const std::string path = settingsFilePath();
    if (path.empty()) {
        engine::log("Edition: no %s in the resource roots", kSettingsFile);
        return std::nullopt;
    }
    std::optional<EditionSettings> settings = loadEditionSettings(path, kBuildEdition);
    if (!settings) {
        engine::log("Edition: cannot read edition %d from %s", kBuildEdition, path.c_str());
        return std::nullopt;
    }
    applyEndpointOverride(*settings, argc, argv);
    return settings;
}

const EditionSettings& current() {
    std::lock_guard<std::mutex> lock(settingsMutex());
    std::optional<EditionSettings>& settings = storedSettings();
    if (!settings) {
        const std::string path = settingsFilePath();
        if (!path.empty()) {
            settings = loadEditionSettings(path, kBuildEdition);
        }
        if (!settings) {
            // The fallback is stored as well, so a failed read is not tried again on the next
            // call.
            settings = EditionSettings{};
            settings->edition = kBuildEdition;
        }
    }
    return *settings;
}

void setCurrent(EditionSettings settings) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    storedSettings() = std::move(settings);
}

std::string downloadPage(int editionId, const EditionSettings& settings) {
    switch (editionId) {
        case 0:
        case 4:
        case 5:
            return settings.downloadPage;
        default:
            return "";
    }
}

std::string noticePage(int editionId, const EditionSettings& settings) {
    if ((editionId != 0 && editionId != 4) || settings.webSite.empty()) {
        return "";
    }
    std::string site = settings.webSite;
    // Drops all trailing slashes because the appended path brings its own: a site ending in "//"
    // still yields a single slash before "mm".
    while (!site.empty() && site.back() == '/') {
        site.pop_back();
    }
    return site + "/mm/etc.asp?page_mode=notice";
}

}  // namespace edition
