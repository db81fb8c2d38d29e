#pragma once
// Digits typed on the desktop's keyboard reach the amount keypads: when no text field holds
// the keyboard, a digit presses the top dialog's "number_<digit>" key and backspace its
// "backspace" key, through the touch dispatcher as the mouse would, so the dialog's own rules
// run and a covered or paused keypad does not answer.

class CUI_Manager;

// The key a window hands on: '0' to '9', or '\b' for backspace.
bool handleTypedKey(CUI_Manager* manager, char key);
// The same for the running client (g_GameMain's popup manager).
bool handleTypedKey(char key);
