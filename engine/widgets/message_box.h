#pragma once
// The platform's simple message box. Headless, it logs "MessageBox: <title>: <text>" and
// records the box for tests.

#include <string>
#include <vector>

namespace engine {

struct MessageBoxRecord {
    std::string text;
    std::string title;
};

void showMessageBox(const std::string& text, const std::string& title);
const std::vector<MessageBoxRecord>& shownMessageBoxes();
void clearShownMessageBoxes();

}  // namespace engine
