#pragma once
// The desktop's back key (Esc), as a phone's back button works: it closes the dialog on top,
// pressing its cancel (or close, or, for a box with nothing else, OK) button as a player
// would, so the dialog's own handler runs; a dialog without such a button is hidden and the
// screen below told. With no dialog open it offers the exit dialog (popup 1) when the client
// has one, and does nothing otherwise. The login form and the chat box are parts of their
// screens, not dialogs to close.

class CUI_Manager;

namespace engine::ui {
class Button;
}

// What the back key did.
enum class BackKeyResult { PressedButton, HidDialog, OpenedExitDialog, Nothing };

BackKeyResult handleBackKey(CUI_Manager* manager);
// The same for the running client (g_GameMain's popup manager).
BackKeyResult handleBackKey();

// The id of the visible dialog drawn on top (the login form and the chat box aside), or -1.
int topDialogId(const CUI_Manager& manager);
// Presses the button as the mouse would, through the touch dispatcher; false when the button
// does not take the touch (covered, disabled, paused).
bool pressLikeATouch(engine::ui::Button& button);
