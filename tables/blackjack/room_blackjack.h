#pragma once
// CRoom_Blackjack: the Blackjack room, a placeholder until the game is built. It shows its
// table and deals nothing; it follows the room contract of every table (CTableScene) with no
// seats shown, so the server's room messages keep it in step, and its "exit" button leaves
// the room: the server's leave notice for the player's own id takes him back to the lobby.

#include <memory>

#include "engine/widgets/button.h"
#include "tables/table_scene.h"
#include "ui/layout_binding.h"

class CRoom_Blackjack : public CTableScene {
public:
    CRoom_Blackjack();
    const char* typeName() const override { return "CRoom_Blackjack"; }
    void update(float /*dt*/) override {}
    // Nothing is dealt at this table: there is no board to clear.
    void Reset_Board() {}

protected:
    bool bindWidgets() override;
    void onEnterTable() override;

private:
    std::shared_ptr<engine::Node> m_RootNode;
    std::shared_ptr<engine::ui::Button> m_Exit;

public:
    static constexpr auto kLayout =
        layout("Room/Layer_Room_Baccara.csb", required(&CRoom_Blackjack::m_RootNode, "table"),
               required(&CRoom_Blackjack::m_Exit, "exit"));
};
