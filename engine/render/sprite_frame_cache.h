#pragma once
// Sprite frames by name. A sheet file keeps the client's ".plist" name but holds our JSON:
//
//   {"picture": "cards.png",
//    "frames": {"s_01.png": {"x": 0, "y": 0, "w": 80, "h": 110}, ...}}
//
// "picture" is relative to the sheet's folder; the picture comes from the texture cache
// (loaded if it is not there yet). A frame whose rect leaves the picture is rejected (logged);
// the other frames of the sheet still load.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/sprite_frame.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // False when the sheet or its picture cannot be read, or the sheet is malformed.
    bool addSpriteFramesWithFile(const std::string& sheetName);
    bool isSpriteFramesWithFileLoaded(const std::string& sheetName) const;
    // Removes the frames the sheet added (frames replaced since under the same name stay).
    void removeSpriteFramesFromFile(const std::string& sheetName);

    void addSpriteFrame(SpriteFramePtr frame, const std::string& name);
    SpriteFramePtr getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeAllSpriteFrames();

    void resetForTesting();

private:
    SpriteFrameCache() = default;

    mutable std::mutex mutex_;
    std::map<std::string, SpriteFramePtr> frames_;
    // Each sheet's frames as it added them, to remove exactly those later.
    std::map<std::string, std::vector<std::pair<std::string, std::weak_ptr<SpriteFrame>>>> sheets_;
};

}  // namespace engine
