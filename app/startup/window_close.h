#pragma once
// The desktop window's close button, as the player means it: with the client's exit dialog it
// asks first (the dialog's own buttons end the application or log out); a second close while
// the dialog is shown, or a client without the dialog, ends at once.

class CUI_Manager;

enum class WindowCloseResult { OpenedExitDialog, Ended };

WindowCloseResult handleWindowClose(CUI_Manager* manager);
// The same for the running client (g_GameMain's popup manager).
WindowCloseResult handleWindowClose();
