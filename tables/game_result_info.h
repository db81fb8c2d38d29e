#pragma once
// _T_GAME_RESULT_INFO: one line of a round's result, as the Hold'em and Big Two tables keep it.

#include <cstdint>
#include <string>

struct _T_GAME_RESULT_INFO {
    int slot = 0;
    bool isWinner = false;
    std::string nickname;  // EUC-KR
    int64_t money = 0;     // the seat's money after the result
    int64_t amount = 0;    // won or lost, as a magnitude
};
