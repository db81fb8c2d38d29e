#include "ui/game_message_box.h"

#include "app/game_main.h"
#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "ui/layout_file.h"

bool CGameMessageBox::init() {
    if (!CPopupDialog::init()) {
        return false;
    }
    engine::LoadedLayout layout = attachLayoutFile(*this, kLayoutFile);
    m_Root = layout.root;
    if (!m_Root) {
        return false;
    }

    m_Message = lookUpWidget<engine::ui::Text>(*m_Root, kLayoutFile, "bg/message");
    m_Ok = lookUpWidget<engine::ui::Button>(*m_Root, kLayoutFile, "bg/ok");
    m_Cancel = lookUpWidget<engine::ui::Button>(*m_Root, kLayoutFile, "bg/cancel");
    // A box without its OK button could never be closed.
    if (!m_Message || !m_Ok) {
        return false;
    }
    auto onTouch = [this](engine::Node* sender, engine::ui::TouchEventType type) {
        On_TouchEvent(sender, type);
    };
    m_Ok->addTouchEventListener(onTouch);
    if (m_Cancel) {
        m_Cancel->addTouchEventListener(onTouch);
    }
    m_OkXAsLaidOut = m_Ok->getPositionX();
    return true;
}

void CGameMessageBox::SetType(unsigned type) {
    switch (type) {
        case kTypeOk:
            if (m_Cancel) {
                m_Cancel->setVisible(false);
            }
            m_Ok->setPositionX(m_OkXAlone);
            break;
        case kTypeOkCancel:
            if (m_Cancel) {
                m_Cancel->setVisible(true);
            }
            m_Ok->setPositionX(m_OkXAsLaidOut);
            break;
        default:
            break;
    }
}

void CGameMessageBox::setString(const std::string& text) {
    m_Message->setString(text);
}

const std::string& CGameMessageBox::text() const {
    return m_Message->getString();
}

bool CGameMessageBox::isCancelShown() const {
    return m_Cancel && m_Cancel->isVisible();
}

float CGameMessageBox::okX() const {
    return m_Ok->getPositionX();
}

void CGameMessageBox::On_TouchEvent(engine::Node* sender, engine::ui::TouchEventType type) {
    if (type != engine::ui::TouchEventType::ENDED || sender == nullptr) {
        return;
    }
    const std::string& name = sender->getName();
    if (name == "cancel") {
        answer(m_CancelId, kCancelNoEvent);
    } else if (name == "ok") {
        answer(m_OkId, kOkNoEvent);
    }
}

void CGameMessageBox::answer(int32_t eventId, int32_t noEvent) {
    // Kept alive through the event: ending the application or switching screens may follow.
    std::shared_ptr<engine::Node> self = shared_from_this();
    setVisible(false);
    if (g_GameMain == nullptr) {
        return;
    }
    if (eventId != noEvent) {
        g_GameMain->OnGUIEvent(eventId, 0, m_UserContext);
    }
    g_GameMain->SetInputEnable(true);
}
