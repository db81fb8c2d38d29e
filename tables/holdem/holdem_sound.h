#pragma once
// The table's sounds go through the main controller, which honours the effect switch.

#include "app/game_main.h"

inline void playSound(const char* path) {
    if (g_GameMain != nullptr && path != nullptr && *path != '\0') {
        g_GameMain->Sound_Play(path);
    }
}
