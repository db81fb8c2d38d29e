#pragma once
// CMakeRoom: popup 12, the make-room dialog of the lobby. The player picks a stake (radio check
// boxes whose tags are the stake indexes), for Big Two the table size, and optionally a
// password, then "make" asks the main controller to create the table; "make" is enabled only
// while the balance fits the chosen stake.

#include <memory>

#include "engine/widgets/button.h"
#include "engine/widgets/check_box.h"
#include "engine/widgets/text_field.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CMakeRoom : public CPopupDialog {
    std::shared_ptr<engine::Node> m_BetIndex;
    std::shared_ptr<engine::ui::CheckBox> m_Bet1;
    std::shared_ptr<engine::ui::CheckBox> m_Bet2;
    std::shared_ptr<engine::ui::CheckBox> m_Bet3;
    std::shared_ptr<engine::ui::CheckBox> m_Bet4;
    std::shared_ptr<engine::Node> m_LimitPlayer;
    std::shared_ptr<engine::ui::CheckBox> m_TwoSeats;
    std::shared_ptr<engine::ui::CheckBox> m_FourSeats;
    std::shared_ptr<engine::ui::CheckBox> m_Password;
    std::shared_ptr<engine::ui::TextField> m_EditPassword;
    std::shared_ptr<engine::Node> m_BgHoldem;
    std::shared_ptr<engine::Node> m_BgBigTwo;
    std::shared_ptr<engine::ui::Button> m_Make;

public:
    const char* typeName() const override { return "CMakeRoom"; }

    // Enables "make" when the player's money fits the stake of `stakeIndex`.
    void setEnabled_MakeButton(int stakeIndex);

    void On_TouchEvent_Make();
    void On_TouchEvent_Cancel();
    void On_CheckBoxEvent_Pwd(bool selected);
    void On_CheckBoxEvent_BetIndex(engine::ui::CheckBox& box, bool selected);
    void On_CheckBoxEvent_LimitPlayer(engine::ui::CheckBox& box, bool selected);

    static constexpr auto kLayout =
        layout("UI/MakeRoom/Node_MakeRoom.csb", required(&CMakeRoom::m_BetIndex, "Node_betIndex"),
               required(&CMakeRoom::m_Bet1, "Node_betIndex/CheckBox_1"),
               required(&CMakeRoom::m_Bet2, "Node_betIndex/CheckBox_2"),
               required(&CMakeRoom::m_Bet3, "Node_betIndex/CheckBox_3"),
               required(&CMakeRoom::m_Bet4, "Node_betIndex/CheckBox_4"),
               required(&CMakeRoom::m_LimitPlayer, "Node_LimitPlayer"),
               required(&CMakeRoom::m_TwoSeats, "Node_LimitPlayer/CheckBox_1"),
               required(&CMakeRoom::m_FourSeats, "Node_LimitPlayer/CheckBox_2"),
               required(&CMakeRoom::m_Password, "CheckBox_PWD"),
               required(&CMakeRoom::m_EditPassword, "edit_PassWord"),
               required(&CMakeRoom::m_BgHoldem, "bg_holdem"),
               required(&CMakeRoom::m_BgBigTwo, "bg_bigtwo"),
               button(&CMakeRoom::m_Make, "make", &CMakeRoom::On_TouchEvent_Make),
               button("cancel", &CMakeRoom::On_TouchEvent_Cancel));

protected:
    bool buildLayout() override { return attachLayout(*this, kLayout); }
    void onLayoutBound() override;
    // Every showing starts from the defaults: the second stake box, no password, 2 seats.
    void onShown() override;

private:
    bool isBigTwo() const;
    void showStakeLabels();
};
