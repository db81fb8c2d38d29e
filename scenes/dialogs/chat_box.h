#pragma once
// CChatBox: popup 11, the chat panel that slides in from the left: the lines of chat and the
// game's own notices, a text field and a send button. It lives from its first use to the end
// of the process and survives scene changes; the lobby and the tables clear it when they are
// built. Lines come from the server's chat messages and from the game; typed lines go to the
// server (in edition 0 only) and come back like everyone else's.
//
// The list keeps the newest kMaxLines lines: a server that sends without end must not grow
// the client's memory without end. (While one message's lines are held it may hold up to
// twice as many, none of them laid out or seen before the message ends.)

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/widgets/button.h"
#include "engine/widgets/list_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "ui/chat_lines.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CChatBox : public CPopupDialog, public CChatLines {
    std::shared_ptr<engine::ui::ListView> m_ListView;
    std::shared_ptr<engine::ui::TextField> m_EditChat;
    std::shared_ptr<engine::ui::Button> m_OpenTab;
    std::optional<engine::ui::ListView::LayoutHold> m_LinesHold;
    int m_LinesHeld = 0;
    // Lines the box dropped, kept to show the next lines: a full box then makes and frees no
    // node for each line it takes. At most kMaxLines.
    std::vector<std::shared_ptr<engine::ui::Text>> m_SpareLines;

    void On_Close();
    void On_Open();
    void On_Send();

public:
    static constexpr size_t kMaxLines = 200;
    static constexpr const char* kFont = "Common/font/ariblk_2.ttf";
    static constexpr float kFontSize = 24;
    static constexpr int kGameMessageTag = 1;
    // The box's X when shown and when slid out to the left, and how long the slide takes.
    static constexpr float kOpenX = 0;
    static constexpr float kClosedX = -1280;
    static constexpr float kSlideSeconds = 0.1f;

    static constexpr auto kLayout = layout(
        "UI/ChatBox/Node_ChatBox.csb", required(&CChatBox::m_ListView, "bg/ListView_Chat"),
        optional(&CChatBox::m_EditChat, "bg/edit_chat"),
        button("bg/close_chat", &CChatBox::On_Close), optional(&CChatBox::m_OpenTab, "open_chat"),
        button("open_chat", &CChatBox::On_Open), button("bg/send_chat", &CChatBox::On_Send));

    const char* typeName() const override { return "CChatBox"; }

    void addChatMessage(const std::string& text, uint8_t kind, const std::string* sender) override;
    void addGameMessage(const std::string& text, engine::Color3B colour) override;
    void clearChat() override;
    void openPanel() override;
    void setOpenTabShown(bool shown) override;
    void beginLines() override;
    void endLines() override;
    size_t getListItemCount() const;

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    // The box starts hidden; the lobby shows it.
    void onLayoutBound() override;

private:
    void addLine(const std::string& text, engine::Color3B colour, int tag);
    std::shared_ptr<engine::ui::Text> lineShowing(const std::string& text);
    // Drops the oldest lines beyond the newest `lines`.
    void trimTo(size_t lines);
    void slideTo(float x);
};
