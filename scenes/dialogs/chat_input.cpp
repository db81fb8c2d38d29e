/*
 * Sorts a typed line into kind and text by its first three characters.
 */
#include "scenes/dialogs/chat_input.h"

namespace {

constexpr uint8_t kKindChat = 0;
constexpr uint8_t kKindNotice = 3;
constexpr uint8_t kKindGameNotice = 4;

}  // namespace

ChatInput parseChatInput(const std::string& typed) {
    // "/n " alone passes and gives an empty text; "/nhi" stays chat.
    const bool command = typed.size() >= 3 && typed[0] == '/' && typed[2] == ' ';
    if (command && typed[1] == 'n') {
        return {kKindNotice, typed.substr(3)};
    }
    if (command && typed[1] == 'g') {
        return {kKindGameNotice, typed.substr(3)};
    }
    return {kKindChat, typed};
}
