#pragma once
// CSendPresentDlg: popup 6, a present of game money to another player named by nickname. The
// nickname can be checked with the server first; the amount is typed on the keypad in steps of
// 10,000,000 (the least that can be sent) and never above the player's money; the dialog shows
// the money left after the present and sends it. The main controller shows the outcome.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CSendPresentDlg : public CPopupDialog {
    std::shared_ptr<engine::ui::TextField> amountField;
    std::shared_ptr<engine::ui::Text> myMoneyText;
    std::shared_ptr<engine::ui::Button> givePresentButton;
    std::shared_ptr<engine::ui::TextField> m_AddresseeName;

public:
    static constexpr int64_t kPresentStep = 10'000'000;
    static constexpr int64_t kPresentMinimum = 10'000'000;

    const char* typeName() const override { return "CSendPresentDlg"; }

    void On_TouchEvent_Close();
    void On_TouchEvent_Give();
    void On_TouchEvent_CheckNickname();
    void On_TouchEvent_Backspace();
    void On_TouchEvent_Min();
    void On_TouchEvent_Max();
    void On_TouchEvent_Digits(std::string_view digits);

    int64_t presentAmount() const { return m_PresentAmount; }

    static constexpr auto kLayout = layout(
        "UI/SendPresent/Node_SendPresent.csb",
        required(&CSendPresentDlg::amountField, "bg/send_money"),
        required(&CSendPresentDlg::myMoneyText, "bg/my_money"),
        required(&CSendPresentDlg::m_AddresseeName, "bg/addressee_name"),
        button(&CSendPresentDlg::givePresentButton, "bg/give_present",
               &CSendPresentDlg::On_TouchEvent_Give),
        button("bg/close_sendPresent", &CSendPresentDlg::On_TouchEvent_Close),
        button("bg/check_nickname", &CSendPresentDlg::On_TouchEvent_CheckNickname),
        button("bg/backspace", &CSendPresentDlg::On_TouchEvent_Backspace),
        button("bg/min", &CSendPresentDlg::On_TouchEvent_Min),
        button("bg/max", &CSendPresentDlg::On_TouchEvent_Max),
        required<engine::ui::Button>("bg/add_00"), required<engine::ui::Button>("bg/number_0"),
        required<engine::ui::Button>("bg/number_1"), required<engine::ui::Button>("bg/number_2"),
        required<engine::ui::Button>("bg/number_3"), required<engine::ui::Button>("bg/number_4"),
        required<engine::ui::Button>("bg/number_5"), required<engine::ui::Button>("bg/number_6"),
        required<engine::ui::Button>("bg/number_7"), required<engine::ui::Button>("bg/number_8"),
        required<engine::ui::Button>("bg/number_9"));

protected:
    bool buildLayout() override;
    void onShown() override;

private:
    int64_t money() const;
    // The amount rule: never above the money, cut down to whole steps above the minimum.
    void applyAmountRule(int64_t amount);
    // The amount as it is, shown: the entry, the money left, whether it can be sent.
    void showAmount();
    // The typed nickname, when there is one and it is not the player's own.
    std::optional<std::string> addressee() const;

    int64_t m_PresentAmount = 0;
};
