#pragma once
// The room the player is in (or is going to): what the make-room request sent, or what the
// join-room and move-room replies brought, and the player's own seat in it.

#include <cstdint>
#include <string>

#include "net/messages/room_messages.h"

struct CurrentRoom {
    uint32_t number = 0;
    std::string title;  // EUC-KR
    std::string password;
    uint8_t flagA = 0;
    uint16_t maxPlayers = 0;
    int64_t enterMoney = 0;
    int64_t limitMoney = 0;
    int64_t stakeMoney = 0;
    uint8_t flagB = 0;
    uint8_t flagC = 0;
    int32_t mySeatNumber = 0;  // 0 after making a room: the maker sits in seat 0

    // Takes every field of a room block, the seat number included.
    void assign(RoomBlock block) {
        number = block.number;
        title = std::move(block.title);
        password = std::move(block.password);
        flagA = block.flagA;
        maxPlayers = block.maxPlayers;
        enterMoney = block.enterMoney;
        limitMoney = block.limitMoney;
        stakeMoney = block.stakeMoney;
        flagB = block.flagB;
        flagC = block.flagC;
        mySeatNumber = block.seatNumber;
    }
};
