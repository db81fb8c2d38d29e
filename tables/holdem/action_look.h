#pragma once
// How the Hold'em table shows each action code of a bet: the sign at the seat, the sound, and
// the column of the spoken voice.

struct ActionLook {
    const char* sign;   // the "bet_sign" child; null for the codes only the server uses
    const char* sound;  // null: none
    int voiceColumn;
};

ActionLook actionLook(int action);
