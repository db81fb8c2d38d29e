#pragma once
// CDepositMoneyDlg: popup 8, the deposit request. A player who paid money in outside the game
// tells the operator the amount (built with fixed-value buttons) and the payer's name; the
// operator credits cash. One request every five minutes: "ok" stays disabled for 300 s after
// a request, counted whether the dialog is shown or not. Edition 0 also shows the operator's
// bank details and chat-app id.

#include <array>
#include <cstdint>
#include <memory>

#include "engine/widgets/button.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_field.h"
#include "ui/layout_binding.h"
#include "ui/popup_dialog.h"

class CDepositMoneyDlg : public CPopupDialog {
    std::shared_ptr<engine::ui::TextField> m_Cash;
    std::shared_ptr<engine::ui::TextField> m_DepositedName;
    std::shared_ptr<engine::ui::Button> m_Ok;
    std::shared_ptr<engine::ui::Text> m_BankInfo;
    std::shared_ptr<engine::ui::Text> m_WechatId;

public:
    static constexpr float kCooldownSeconds = 300.0f;
    static constexpr int kStepCount = 6;

    const char* typeName() const override { return "CDepositMoneyDlg"; }

    void update(float dt) override;

    void On_TouchEvent_Close();
    void On_TouchEvent_Ok();
    void On_TouchEvent_Reset();
    void On_TouchEvent_AddCash(int tag);

    float okCooldown() const { return m_OkCooldown; }
    // The amount of the "add_cash_<tag>" button in an edition.
    static int64_t stepOf(int edition, int tag);
    // Whether an edition takes a request of this amount (the server's rule too).
    static bool editionAccepts(int edition, int64_t amount);

    static constexpr auto kLayout = layout(
        "UI/DepositMoney/Node_DepositMoney.csb", required(&CDepositMoneyDlg::m_Cash, "bg/cash"),
        required(&CDepositMoneyDlg::m_DepositedName, "bg/deposited_name"),
        required(&CDepositMoneyDlg::m_BankInfo, "bg/bank_info"),
        required(&CDepositMoneyDlg::m_WechatId, "bg/wechat_id"),
        button(&CDepositMoneyDlg::m_Ok, "bg/ok", &CDepositMoneyDlg::On_TouchEvent_Ok),
        button("bg/close_deposit", &CDepositMoneyDlg::On_TouchEvent_Close),
        button("bg/reset_money", &CDepositMoneyDlg::On_TouchEvent_Reset),
        required<engine::ui::Button>("bg/add_cash_0"),
        required<engine::ui::Button>("bg/add_cash_1"),
        required<engine::ui::Button>("bg/add_cash_2"),
        required<engine::ui::Button>("bg/add_cash_3"),
        required<engine::ui::Button>("bg/add_cash_4"),
        required<engine::ui::Button>("bg/add_cash_5"));

protected:
    bool buildLayout() override;
    void onShown() override;

private:
    int edition() const;

    float m_OkCooldown = 0.0f;
};
