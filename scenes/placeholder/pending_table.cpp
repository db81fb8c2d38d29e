/*
 * Fills in for a table's game on top of the shared table scene. Binding attaches the widgets and
 * hands over the exit button; entering the table then writes the room's name and number and
 * enables input.
 */
#include "scenes/placeholder/pending_table.h"

#include <utility>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"

// The base gets rules with no seats, no boss and no booked exit.
CPendingTable::CPendingTable(int32_t sceneId, std::string className, std::string gameName)
    : CTableScene(Rules{.seatCount = 0, .hasBoss = false, .hasBookExit = false}),
      m_SceneId(sceneId),
      m_ClassName(std::move(className)),
      m_GameName(std::move(gameName)) {}

bool CPendingTable::bindWidgets() {
    if (!attachBoundLayout(*this, *this, kLayout).root) {
        return false;
    }
    // The button has no handler in the layout; the base receives it here, after binding has set
    // the pointer.
    setExitButton(m_Back);
    return true;
}

void CPendingTable::onEnterTable() {
    std::string title = m_GameName;
    if (g_GameMain != nullptr) {
        const std::string name = StrConv::a2u(g_GameMain->m_Room.title);
        title += " - table " + std::to_string(g_GameMain->m_Room.number);
        // An untitled room gets no empty quotes. Room 7 named Friends in a game called Poker
        // reads: Poker - table 7 "Friends".
        if (!name.empty()) {
            title += " \"" + name + "\"";
        }
    }
    m_Title->setString(title);
    m_Message->setString("This table's game is not built yet (scene " + std::to_string(m_SceneId) +
                         ", " + m_ClassName + ").");
    engine::log("CPendingTable: scene %d (%s) is not built yet", m_SceneId, m_ClassName.c_str());
    // The join locked input; the table gives it back once it is up.
    if (g_GameMain != nullptr) {
        g_GameMain->SetInputEnable(true);
    }
}
