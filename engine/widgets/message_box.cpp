/*
 * Logs each message box and keeps a record of it in order, which callers can read back or clear.
 */
#include "engine/widgets/message_box.h"

#include "engine/base/log.h"

namespace engine {
namespace {

std::vector<MessageBoxRecord>& records() {
    static std::vector<MessageBoxRecord> shown;
    return shown;
}

}  // namespace

void showMessageBox(const std::string& text, const std::string& title) {
    log("MessageBox: %s: %s", title.c_str(), text.c_str());
    records().push_back({text, title});
}

// The reference is to the live list, so later boxes and clearing show through it.
const std::vector<MessageBoxRecord>& shownMessageBoxes() {
    return records();
}

void clearShownMessageBoxes() {
    records().clear();
}

}  // namespace engine
