#pragma once
// One mailbox entry (a present of money waiting to be accepted).

#include <cstdint>
#include <string>

struct PRESENT_ITEM_INFO {
    int32_t mailId = 0;
    std::string text;  // EUC-KR, as the server sent it
    int64_t amount = 0;
    int32_t reserved = 0;  // always 0
    int32_t kind = 0;

    bool operator==(const PRESENT_ITEM_INFO&) const = default;
};
