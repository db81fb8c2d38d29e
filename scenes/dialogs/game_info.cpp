#include "scenes/dialogs/game_info.h"

// The lobby opens it without a backdrop, so there is nothing below to tell.
void CGameInfo::On_TouchEvent_Ok() {
    setVisible(false);
}
