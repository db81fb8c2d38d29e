/*
 * Keeps the sound paths in a constant table and copies their pointers once into the global
 * g_PokerVoice, which the lookup reads. The fill has to run before the first lookup, since until
 * then both rows are empty and any column gives the empty text.
 */
#include "rules/poker_voice.h"

#include <mutex>

std::array<std::vector<const char*>, kVoiceRowCount> g_PokerVoice;

namespace {

// The column order must match PokerVoiceColumn, as the position is the only link between an action
// and its path. The string literals live for the whole program, so the copied pointers stay valid.
constexpr std::array<std::array<const char*, kVoiceColumnCount>, kVoiceRowCount> kVoicePaths = {{
    {"Sound/man/m_check.wav", "Sound/man/m_raise.wav", "Sound/man/m_call.wav",
     "Sound/man/m_fold.wav", "Sound/man/m_allin.wav", "Sound/man/m_pass.wav",
     "Sound/man/m_play.wav"},
    {"Sound/woman/w_check.wav", "Sound/woman/w_raise.wav", "Sound/woman/w_call.wav",
     "Sound/woman/w_fold.wav", "Sound/woman/w_allin.wav", "Sound/woman/w_pass.wav",
     "Sound/woman/w_play.wav"},
}};

constexpr int kMaleRow = 0;

std::once_flag g_voiceTableBuilt;

}  // namespace

void Make_PokerID_List() {
    // Without the once flag a second call would append seven more entries to each row. Threads
    // that call at the same moment wait until the fill is done.
    std::call_once(g_voiceTableBuilt, [] {
        for (int row = 0; row < kVoiceRowCount; ++row) {
            for (const char* path : kVoicePaths[row]) {
                g_PokerVoice[row].push_back(path);
            }
        }
    });
}

const char* GetPokerVoiceID(int row, int column) {
    const int usedRow = (row >= 0 && row < kVoiceRowCount) ? row : kMaleRow;
    const std::vector<const char*>& paths = g_PokerVoice[usedRow];
    // The limit is the row's actual size, not kVoiceColumnCount, so an unfilled row refuses every
    // column.
    if (column < 0 || static_cast<size_t>(column) >= paths.size()) {
        return "";
    }
    return paths[column];
}
