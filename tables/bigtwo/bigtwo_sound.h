#pragma once
// The Big Two table's sounds go through the main controller, which honours the effect switch.

#include "app/game_main.h"

namespace bigtwo_sound {

inline constexpr const char* kCard = "Sound/DealHoleCard.wav";
inline constexpr const char* kMyTurn = "Sound/myturn.wav";
inline constexpr const char* kSelect = "Sound/sel_card.wav";
inline constexpr const char* kUnselect = "Sound/cancel_sel.wav";
inline constexpr const char* kWin = "Sound/win_high.wav";
inline constexpr const char* kLose = "Sound/gamelose.wav";

inline void play(const char* path) {
    if (g_GameMain != nullptr && path != nullptr && *path != '\0') {
        g_GameMain->Sound_Play(path);
    }
}

}  // namespace bigtwo_sound
