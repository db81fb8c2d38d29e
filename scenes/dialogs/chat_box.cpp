#include "scenes/dialogs/chat_box.h"

#include <algorithm>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "engine/core/actions.h"
#include "engine/widgets/text.h"
#include "net/messages/field_limits.h"
#include "net/messages/lobby_messages.h"
#include "scenes/dialogs/chat_input.h"

namespace {

constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kYellow{255, 255, 0};
constexpr float kLineHeight = 30;

// Chat is sent only from this edition; the others read it.
constexpr int32_t kChatEdition = 0;

bool hasSender(uint8_t kind) {
    return kind == 0 || kind == 1;
}

bool isNotice(uint8_t kind) {
    return kind == 3 || kind == 4;
}

}  // namespace

void CChatBox::onLayoutBound() {
    setVisible(false);
}

void CChatBox::addChatMessage(const std::string& text, uint8_t kind, const std::string* sender) {
    std::string line = text;
    if (hasSender(kind) && sender != nullptr) {
        // The sender's nickname arrives in EUC-KR.
        line = StrConv::a2u(*sender) + " : " + text;
    }
    addLine(line, isNotice(kind) ? kYellow : kWhite, -1);
}

void CChatBox::addGameMessage(const std::string& text, engine::Color3B colour) {
    addLine(text, colour, kGameMessageTag);
}

void CChatBox::clearChat() {
    m_ListView->removeAllItems();
}

void CChatBox::openPanel() {
    On_Open();
}

void CChatBox::beginLines() {
    if (m_LinesHeld++ == 0 && m_ListView) {
        m_LinesHold.emplace(m_ListView);
    }
}

void CChatBox::endLines() {
    if (m_LinesHeld > 0 && --m_LinesHeld == 0) {
        trimTo(kMaxLines);
        m_LinesHold.reset();
    }
}

void CChatBox::setOpenTabShown(bool shown) {
    if (m_OpenTab) {
        m_OpenTab->setVisible(shown);
    }
}

size_t CChatBox::getListItemCount() const {
    return m_ListView->getItems().size();
}

// While a message's lines are held, the oldest lines go when the last hold ends, all at once
// (or here, should one message bring twice the box's lines), rather than one for each line
// added: removing the first of 200 items moves the other 199.
void CChatBox::trimTo(size_t lines) {
    const size_t count = m_ListView ? m_ListView->getItems().size() : 0;
    if (count <= lines) {
        return;
    }
    for (std::shared_ptr<engine::ui::Widget>& item : m_ListView->takeItems(0, count - lines)) {
        if (m_SpareLines.size() >= kMaxLines) {
            break;
        }
        if (auto line = std::dynamic_pointer_cast<engine::ui::Text>(std::move(item))) {
            m_SpareLines.push_back(std::move(line));
        }
    }
}

std::shared_ptr<engine::ui::Text> CChatBox::lineShowing(const std::string& text) {
    if (m_SpareLines.empty()) {
        return engine::ui::Text::create(text, kFont, kFontSize);
    }
    std::shared_ptr<engine::ui::Text> line = std::move(m_SpareLines.back());
    m_SpareLines.pop_back();
    line->setString(text);
    return line;
}

void CChatBox::addLine(const std::string& text, engine::Color3B colour, int tag) {
    const auto hold = m_ListView->holdLayout();
    if (m_LinesHeld == 0 || m_ListView->getItems().size() >= 2 * kMaxLines) {
        trimTo(kMaxLines - 1);
    }
    std::shared_ptr<engine::ui::Text> line = lineShowing(text);
    line->setTextColor(colour);
    line->setTag(tag);
    line->setAnchorPoint({0, 0});
    line->setLeftAligned(true);
    // A notice may carry line breaks: its item is as tall as its lines.
    const auto rows = 1 + std::count(text.begin(), text.end(), '\n');
    line->setContentSize(
        {m_ListView->getContentSize().width, kLineHeight * static_cast<float>(rows)});
    // The item is sized before it goes in, so the push lays it out where it belongs.
    m_ListView->pushBackCustomItem(line);
    m_ListView->jumpToBottom();
}

void CChatBox::slideTo(float x) {
    stopAllActions();
    runAction(engine::MoveTo::create(kSlideSeconds, {x, getPositionY()}));
}

void CChatBox::On_Close() {
    slideTo(kClosedX);
}

void CChatBox::On_Open() {
    slideTo(kOpenX);
}

void CChatBox::On_Send() {
    if (!m_EditChat || m_EditChat->getString().empty() || g_GameMain == nullptr) {
        return;
    }
    // Other editions keep the typed text and send nothing.
    if (g_GameMain->m_EditionId != kChatEdition) {
        return;
    }
    ChatInput input = parseChatInput(m_EditChat->getString());
    if (input.text.size() > limits::kChatText) {
        return;
    }
    ChatRequest request;
    request.kind = input.kind;
    if (input.kind == 0) {
        request.nickname = g_GameMain->My_Infomation.nickname;
    }
    request.text = std::move(input.text);
    g_GameMain->SendPacket(request);
    // The line shows when the server sends it back, like everyone else's.
    m_EditChat->setString("");
}
