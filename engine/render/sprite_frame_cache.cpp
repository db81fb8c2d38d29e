/*
 * Turns a JSON sheet into named frames that share one texture, and keeps them in a process-wide
 * map guarded by a mutex. Loading goes in stages: read and parse the sheet, get its picture
 * through the texture cache, build the valid frames, and only then lock and publish them, so
 * lookups don't wait for file reading or decoding. A second map records what each sheet put in; it
 * tells whether a sheet is loaded and what to withdraw with it.
 */
#include "engine/render/sprite_frame_cache.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture_cache.h"

namespace engine {
namespace {

using nlohmann::json;

// Keeps the trailing slash so that a file name can be appended directly: "Room/Cards/cards.plist"
// gives "Room/Cards/", and a path without a slash gives an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Null for a missing field, a fraction, text or a number outside int. The value is read in 64 bits
// first: 4294967296 cast straight to int would become 0 and pass for a valid coordinate.
std::optional<int> intField(const json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) {
        return std::nullopt;
    }
    const auto value = it->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<PixelRect> rectOf(const json& frame) {
    if (!frame.is_object()) {
        return std::nullopt;
    }
    const auto x = intField(frame, "x");
    const auto y = intField(frame, "y");
    const auto w = intField(frame, "w");
    const auto h = intField(frame, "h");
    if (!x || !y || !w || !h) {
        return std::nullopt;
    }
    return PixelRect{*x, *y, *w, *h};
}

}  // namespace

SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache cache;
    return cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheetName) {
    if (isSpriteFramesWithFileLoaded(sheetName)) {
        return true;
    }
    const auto text = FileUtils::instance().getStringFromFile(sheetName);
    if (!text) {
        log("SpriteFrameCache: sheet %s not found", sheetName.c_str());
        return false;
    }
    // With exceptions off, broken JSON yields a discarded value, which is not an object and so
    // fails the check below.
    const json sheet = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    const auto picture = sheet.is_object() ? sheet.find("picture") : sheet.end();
    const auto frames = sheet.is_object() ? sheet.find("frames") : sheet.end();
    if (!sheet.is_object() || picture == sheet.end() || !picture->is_string() ||
        frames == sheet.end() || !frames->is_object()) {
        log("SpriteFrameCache: %s is not a sprite sheet", sheetName.c_str());
        return false;
    }
    const std::string pictureName = picture->get<std::string>();
    if (!FileUtils::isSafeRelativeName(pictureName)) {
        log("SpriteFrameCache: %s names a picture outside its folder", sheetName.c_str());
        return false;
    }
    const std::string picturePath = folderOf(sheetName) + pictureName;
    TexturePtr texture = TextureCache::instance().addImage(picturePath);
    if (!texture) {
        log("SpriteFrameCache: picture %s of %s cannot be loaded", picturePath.c_str(),
            sheetName.c_str());
        return false;
    }

    std::vector<std::pair<std::string, SpriteFramePtr>> loaded;
    for (const auto& [name, entry] : frames->items()) {
        const auto rect = rectOf(entry);
        SpriteFramePtr frame = rect ? SpriteFrame::create(name, texture, *rect) : nullptr;
        if (!frame) {
            log("SpriteFrameCache: %s: frame %s lies outside %s or is malformed; skipped",
                sheetName.c_str(), name.c_str(), picturePath.c_str());
            continue;
        }
        loaded.emplace_back(name, std::move(frame));
    }

    std::lock_guard lock(mutex_);
    // Makes the entry even if no frame was valid, so the sheet still counts as loaded.
    auto& added = sheets_[sheetName];
    for (auto& [name, frame] : loaded) {
        // The weak reference has to be taken before the next line moves the frame away.
        added.emplace_back(name, frame);
        frames_[name] = std::move(frame);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& sheetName) const {
    std::lock_guard lock(mutex_);
    return sheets_.count(sheetName) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheetName) {
    std::lock_guard lock(mutex_);
    const auto sheet = sheets_.find(sheetName);
    if (sheet == sheets_.end()) {
        return;
    }
    for (const auto& [name, added] : sheet->second) {
        const auto it = frames_.find(name);
        // Compares the frames themselves, since another sheet or addSpriteFrame may have put a
        // different one under this name. If the sheet's own frame is gone, lock() gives null,
        // which matches nothing because frames_ never holds a null.
        if (it != frames_.end() && it->second == added.lock()) {
            frames_.erase(it);
        }
    }
    sheets_.erase(sheet);
}

void SpriteFrameCache::addSpriteFrame(SpriteFramePtr frame, const std::string& name) {
    if (!frame) {
        return;
    }
    std::lock_guard lock(mutex_);
    frames_[name] = std::move(frame);
}

SpriteFramePtr SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    std::lock_guard lock(mutex_);
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// The sheet's record stays, so adding that sheet again returns true without bringing this frame
// back.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    std::lock_guard lock(mutex_);
    frames_.erase(name);
}

void SpriteFrameCache::removeAllSpriteFrames() {
    std::lock_guard lock(mutex_);
    frames_.clear();
    sheets_.clear();
}

void SpriteFrameCache::resetForTesting() {
    removeAllSpriteFrames();
}

}  // namespace engine
