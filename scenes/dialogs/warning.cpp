/*
 * Hides the notice first, then reports the closing through notifyScreenClosed.
 */
#include "scenes/dialogs/warning.h"

void CWarning::On_TouchEvent_Close() {
    setVisible(false);
    notifyScreenClosed();
}
