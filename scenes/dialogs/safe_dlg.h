#pragma once
// CSafeDlg: popup 4, the safe. The player moves game money between hand and safe: a direction
// (deposit into the safe, withdraw from it), an amount typed on the keypad, both balances as
// they will be after the move, and a confirmation. The server moves the money and answers with
// the new balances, which the channel and the lobby store before they close this dialog.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CSafeDlg : public CPopupDialog {
    std::shared_ptr<engine::ui::TextField> amountField;
    std::shared_ptr<engine::ui::Text> handMoneyText;
    std::shared_ptr<engine::ui::Text> safeMoneyText;
    std::shared_ptr<engine::Node> m_BgDeposit;
    std::shared_ptr<engine::Node> m_BgWithdraw;

public:
    static constexpr int32_t kModeWithdraw = 0;
    static constexpr int32_t kModeDeposit = 1;

    const char* typeName() const override { return "CSafeDlg"; }

    void On_TouchEvent_Close();
    void On_TouchEvent_Ok();
    void On_TouchEvent_Deposit();
    void On_TouchEvent_Withdraw();
    void On_TouchEvent_Backspace();
    void On_TouchEvent_Min();
    void On_TouchEvent_Max();
    void On_TouchEvent_Digits(std::string_view digits);

    void resetValue();
    int32_t safeMode() const { return m_SafeMode; }
    int64_t safeAmount() const { return m_SafeAmount; }

    static constexpr auto kLayout = layout(
        "UI/Safe/Node_Safe.csb", required(&CSafeDlg::amountField, "bg/add_money"),
        required(&CSafeDlg::handMoneyText, "bg/hand_money"),
        required(&CSafeDlg::safeMoneyText, "bg/safe_money"),
        required(&CSafeDlg::m_BgDeposit, "bg/bg_deposit"),
        required(&CSafeDlg::m_BgWithdraw, "bg/bg_withdraw"),
        button("bg/close_safe", &CSafeDlg::On_TouchEvent_Close),
        button("bg/safe_ok", &CSafeDlg::On_TouchEvent_Ok),
        button("bg/deposit", &CSafeDlg::On_TouchEvent_Deposit),
        button("bg/withdraw", &CSafeDlg::On_TouchEvent_Withdraw),
        button("bg/backspace", &CSafeDlg::On_TouchEvent_Backspace),
        button("bg/min", &CSafeDlg::On_TouchEvent_Min),
        button("bg/max", &CSafeDlg::On_TouchEvent_Max), required<engine::ui::Button>("bg/add_00"),
        required<engine::ui::Button>("bg/number_0"), required<engine::ui::Button>("bg/number_1"),
        required<engine::ui::Button>("bg/number_2"), required<engine::ui::Button>("bg/number_3"),
        required<engine::ui::Button>("bg/number_4"), required<engine::ui::Button>("bg/number_5"),
        required<engine::ui::Button>("bg/number_6"), required<engine::ui::Button>("bg/number_7"),
        required<engine::ui::Button>("bg/number_8"), required<engine::ui::Button>("bg/number_9"));

protected:
    bool buildLayout() override;
    void onShown() override;

private:
    // The most the amount may be: the hand in deposit mode, the safe in withdraw mode, and
    // never so much that the receiving balance would leave the 64-bit range.
    int64_t limit() const;
    void setAmount(int64_t amount);
    // The balances as they will be after the move; the user record itself is not changed.
    void showBalances();
    void showMode(int32_t mode);

    int32_t m_SafeMode = kModeDeposit;
    int64_t m_SafeAmount = 0;
};
