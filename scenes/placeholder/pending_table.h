#pragma once
// CPendingTable: a table screen (scenes 10 to 13) whose game is not built yet. The player has
// really joined the room on the server: the screen names the table and its game, follows the
// room contract of every table (CTableScene), and its "BACK TO LOBBY" button leaves the room
// with the room exit; the server's leave notice for the player's own id takes them back to the
// lobby.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "tables/table_scene.h"
#include "ui/layout_binding.h"

class CPendingTable : public CTableScene {
    std::shared_ptr<engine::ui::Text> m_Title;
    std::shared_ptr<engine::ui::Text> m_Message;
    std::shared_ptr<engine::ui::Button> m_Back;

public:
    static constexpr auto kLayout =
        layout("NotBuilt/Layer_PendingTable.csb", required(&CPendingTable::m_Title, "panel/title"),
               required(&CPendingTable::m_Message, "panel/message"),
               required(&CPendingTable::m_Back, "panel/back"));

    // `className` is the table screen that will take the id; `gameName` what the player reads.
    CPendingTable(int32_t sceneId, std::string className, std::string gameName);

    const char* typeName() const override { return "CPendingTable"; }
    void update(float /*dt*/) override {}

    int32_t sceneId() const { return m_SceneId; }

protected:
    bool bindWidgets() override;
    void onEnterTable() override;

private:
    int32_t m_SceneId;
    std::string m_ClassName;
    std::string m_GameName;
};
