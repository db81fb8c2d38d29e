#pragma once
// _T_ROOM_USER_INFO: the record a table keeps for each seat. It starts zeroed; Add_User
// overwrites it, Remove_User leaves it as it was (a later message for the same user id still
// finds the old seat).

#include <cstdint>
#include <memory>

namespace engine {
class Timeline;
}

struct _T_ROOM_USER_INFO {
    uint32_t userId = 0;
    int64_t money = 0;
    int32_t voice = 0;  // 0 male voice, 1 female voice
    // Hold'em only: the seat's chips and dealer marker lie to its right.
    uint8_t sideFlag = 0;
    // Hold'em only: the seat's animations (the jackpot one made on the first jackpot).
    std::shared_ptr<engine::Timeline> allInAnimation;
    std::shared_ptr<engine::Timeline> winAnimation;
    std::shared_ptr<engine::Timeline> jackpotAnimation;
};
