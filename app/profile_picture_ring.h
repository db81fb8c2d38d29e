#pragma once
// The cache of players' profile pictures: the player's own picture under one fixed key, other
// players' pictures under their user id in a ring of 50 slots, the oldest forgotten when a new
// one needs its slot. Pictures live in the texture cache with a sprite frame of the same key, so
// any image view can show them by name. Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "engine/render/image.h"

class ProfilePictureRing {
public:
    static constexpr int kSize = 50;
    // The key of the player's own profile picture in the texture and sprite-frame caches.
    static constexpr const char* kOwnKey = "UserProfileImage";

    // Whether another player's picture is cached already (it is kept, never replaced).
    bool holds(uint32_t userId) const;
    // The player's own picture: replaced each time.
    void storeOwn(engine::Image image);
    // Another player's picture: takes the next slot, forgetting the picture that held it.
    void store(uint32_t userId, engine::Image image);

    int cursor() const { return cursor_; }
    // The user ids whose pictures hold the slots (0: free).
    const std::array<uint32_t, kSize>& slots() const { return slots_; }

private:
    int cursor_ = 0;
    // Unsigned like the ids themselves, so an id above 2^31 names the key it was stored under.
    std::array<uint32_t, kSize> slots_{};
};
