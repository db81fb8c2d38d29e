#include "scenes/dialogs/game_info.h"

void CGameInfo::On_TouchEvent_Ok() {
    setVisible(false);
    notifyScreenClosed();
}
