#pragma once
// The spoken words of the card tables: one row of sound files per voice set (0 male, 1 female),
// one column per action.

#include <array>
#include <vector>

enum PokerVoiceColumn {
    kVoiceCheck = 0,
    kVoiceRaise = 1,
    kVoiceCall = 2,
    kVoiceFold = 3,
    kVoiceAllIn = 4,
    kVoicePass = 5,
    kVoicePlay = 6,
    kVoiceColumnCount = 7,
};

constexpr int kVoiceRowCount = 2;

// Row = voice set, column = action. The entries point at constant texts; the table holds no
// copies. Filled once by Make_PokerID_List and never changed afterwards.
extern std::array<std::vector<const char*>, kVoiceRowCount> g_PokerVoice;

// Fills g_PokerVoice on the first call; every later call returns at once. Every table scene
// calls it in its constructor.
void Make_PokerID_List();

// The sound path of the entry. The voice set comes from the seat record the server sends: a set
// other than 0 or 1 has no row of its own and plays the male row. A column outside 0-6, or a
// table not yet filled, gives the empty text (nothing to play).
const char* GetPokerVoiceID(int row, int column);
