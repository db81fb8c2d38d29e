/*
 * Lets the player key in an amount to move between hand and safe, then sends it as one request.
 * m_SafeMode gives the direction and m_SafeAmount the amount. Digits, backspace, min and max all
 * go through setAmount, which applies limit(), rewrites the entry and refreshes the balances. The
 * next key works from the entry's text, so text and amount must change together.
 */
#include "scenes/dialogs/safe_dlg.h"

#include <optional>
#include <string>

#include "app/game_main.h"
#include "net/messages/lobby_messages.h"
#include "rules/money_text.h"
#include "scenes/dialogs/amount_entry.h"
#include "scenes/dialogs/keypad_keys.h"

bool CSafeDlg::buildLayout() {
    if (!attachLayout(*this, kLayout)) {
        return false;
    }
    // The keypad is the only way in: typing into the entry would skip the limits.
    amountField->setTouchEnabled(false);
    // A single missing key makes the whole build report failure.
    return wireDigitKeys(*layoutRoot(),
                         [this](std::string_view digits) { On_TouchEvent_Digits(digits); });
}

void CSafeDlg::onShown() {
    // Each opening starts as a deposit with an empty entry, whatever was left before.
    showMode(kModeDeposit);
}

void CSafeDlg::showMode(int32_t mode) {
    m_SafeMode = mode;
    m_BgDeposit->setVisible(mode == kModeDeposit);
    m_BgWithdraw->setVisible(mode != kModeDeposit);
    resetValue();
}

void CSafeDlg::resetValue() {
    m_SafeAmount = 0;
    amountField->setString("");
    showBalances();
}

int64_t CSafeDlg::limit() const {
    if (g_GameMain == nullptr) {
        return 0;
    }
    const _MY_INFOMATION& me = g_GameMain->My_Infomation;
    // Bounded by what the paying side holds and by the headroom of the receiving side: with 900 in
    // hand and a headroom of 500 for the safe, the limit is 500.
    if (m_SafeMode == kModeDeposit) {
        return std::min(me.money, amount_entry::headroomAbove(me.safeMoney));
    }
    return std::min(me.safeMoney, amount_entry::headroomAbove(me.money));
}

void CSafeDlg::setAmount(int64_t amount) {
    m_SafeAmount = amount_entry::cutTo(amount, limit());
    amountField->setString(std::to_string(m_SafeAmount));
    showBalances();
}

void CSafeDlg::showBalances() {
    if (g_GameMain == nullptr) {
        return;
    }
    const _MY_INFOMATION& me = g_GameMain->My_Infomation;
    // Shows the balances as they would be after the transfer; My_Infomation itself is not changed.
    // Depositing 300 with 1000 in hand and 200 in the safe shows 700 and 500.
    const bool deposit = m_SafeMode == kModeDeposit;
    handMoneyText->setString(
        toStringWithComma(deposit ? me.money - m_SafeAmount : me.money + m_SafeAmount, true));
    safeMoneyText->setString(toStringWithComma(
        deposit ? me.safeMoney + m_SafeAmount : me.safeMoney - m_SafeAmount, true));
}

void CSafeDlg::On_TouchEvent_Close() {
    setVisible(false);
    notifyScreenClosed();
}

void CSafeDlg::On_TouchEvent_Ok() {
    if (g_GameMain == nullptr || m_SafeAmount <= 0) {
        return;
    }
    // The balances may have moved since the last key (a refill, a present): never ask for
    // more than there is.
    if (m_SafeAmount > limit()) {
        // The corrected amount is shown and nothing is sent, so the player has to confirm it with
        // another ok.
        setAmount(m_SafeAmount);
        return;
    }
    g_GameMain->SendPacket(SafeInOutRequest{.mode = m_SafeMode, .amount = m_SafeAmount});
    g_GameMain->SetInputEnable(false);
    setVisible(false);
}

void CSafeDlg::On_TouchEvent_Deposit() {
    showMode(kModeDeposit);
}

void CSafeDlg::On_TouchEvent_Withdraw() {
    showMode(kModeWithdraw);
}

void CSafeDlg::On_TouchEvent_Digits(std::string_view digits) {
    // When no amount comes back, the entry stays as it was.
    if (std::optional<int64_t> amount = amount_entry::appended(amountField->getString(), digits)) {
        setAmount(*amount);
    }
}

void CSafeDlg::On_TouchEvent_Backspace() {
    if (std::optional<int64_t> amount = amount_entry::afterBackspace(amountField->getString())) {
        setAmount(*amount);
    }
}

void CSafeDlg::On_TouchEvent_Min() {
    // Writes "0", where a change of mode empties the entry; ok sends nothing in either case.
    setAmount(0);
}

void CSafeDlg::On_TouchEvent_Max() {
    setAmount(limit());
}
