/*
 * Switches one box between its two shapes and sends both buttons through answer(). onLayoutBound()
 * has to run before SetType(), because it records the OK position that type 1 restores. The
 * message and OK are used unchecked since the layout requires them, while Cancel may be null.
 */
#include "ui/game_message_box.h"

#include "ui/gui_event_sink.h"

void CGameMessageBox::onLayoutBound() {
    m_OkXAsLaidOut = m_Ok->getPositionX();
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

void CGameMessageBox::On_Cancel() {
    answer(m_CancelId, kCancelNoEvent);
}

void CGameMessageBox::On_OK() {
    answer(m_OkId, kOkNoEvent);
}

void CGameMessageBox::answer(int32_t eventId, int32_t noEvent) {
    // Kept alive through the event: ending the application or switching screens may follow.
    std::shared_ptr<engine::Node> self = shared_from_this();
    // Hidden before the event, so a handler that shows this box again is not undone.
    setVisible(false);
    CGuiEventSink* sink = guiEventSink();
    if (sink == nullptr) {
        return;
    }
    // With id 1, OK raises an event but Cancel does not.
    if (eventId != noEvent) {
        sink->OnGUIEvent(eventId, 0, m_UserContext);
    }
    sink->SetInputEnable(true);
}
