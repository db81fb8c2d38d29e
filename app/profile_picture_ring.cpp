/*
 * Keeps each picture as a texture and a sprite frame under one key, so the helpers for storing and
 * forgetting touch both caches. The ring array holds only user ids; whether a picture is present
 * is asked of the texture cache.
 */
#include "app/profile_picture_ring.h"

#include "engine/render/sprite_frame.h"
#include "engine/render/sprite_frame_cache.h"
#include "engine/render/texture_cache.h"

namespace {

void cachePicture(const std::string& key, engine::Image image) {
    engine::TexturePtr texture = engine::TextureCache::instance().addImage(key, std::move(image));
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    // The old frame goes first: if no new one can be made, the key has no frame rather than the
    // previous picture's.
    frames.removeSpriteFrameByName(key);
    if (engine::SpriteFramePtr frame = engine::SpriteFrame::createWithTexture(key, texture)) {
        frames.addSpriteFrame(frame, key);
    }
}

void forgetPicture(const std::string& key) {
    engine::TextureCache::instance().removeTextureForKey(key);
    engine::SpriteFrameCache::instance().removeSpriteFrameByName(key);
}

}  // namespace

bool ProfilePictureRing::holds(uint32_t userId) const {
    return engine::TextureCache::instance().getTextureForKey(std::to_string(userId)) != nullptr;
}

void ProfilePictureRing::storeOwn(engine::Image image) {
    cachePicture(kOwnKey, std::move(image));
}

void ProfilePictureRing::store(uint32_t userId, engine::Image image) {
    uint32_t& slot = slots_[static_cast<size_t>(cursor_)];
    if (slot != 0) {
        forgetPicture(std::to_string(slot));
    }
    slot = userId;
    cachePicture(std::to_string(userId), std::move(image));
    // Runs 0 to 49 and wraps, so the 51st picture stored evicts the first.
    cursor_ = (cursor_ + 1) % kSize;
}
