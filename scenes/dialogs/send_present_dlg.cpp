/*
 * Keeps one amount, m_PresentAmount, in step with the keypad entry, the money-left text and the
 * give button. Keypad edits start from the text in the entry and pass through applyAmountRule,
 * which stores the result and calls showAmount. Sending and nickname checking both go through
 * addressee, whose empty result also covers a null g_GameMain, so their later use of that pointer
 * needs no test of its own.
 */
#include "scenes/dialogs/send_present_dlg.h"

#include <optional>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "net/messages/account_messages.h"
#include "net/messages/economy_messages.h"
#include "rules/money_text.h"
#include "scenes/dialogs/amount_entry.h"
#include "scenes/dialogs/keypad_keys.h"

bool CSendPresentDlg::buildLayout() {
    if (!attachLayout(*this, kLayout)) {
        return false;
    }
    // The keypad is the only way in: typing into the entry would skip the amount rule.
    amountField->setTouchEnabled(false);
    // The keys are looked up under layoutRoot(), so the layout must be attached before this call.
    return wireDigitKeys(*layoutRoot(),
                         [this](std::string_view digits) { On_TouchEvent_Digits(digits); });
}

void CSendPresentDlg::onShown() {
    m_PresentAmount = 0;
    m_AddresseeName->setString("");
    amountField->setString("");
    myMoneyText->setString(toStringWithComma(money(), true));
    givePresentButton->setEnabled(false);
}

// Read from the user record at each call and not cached, so a balance change counts at the next
// key press or send.
int64_t CSendPresentDlg::money() const {
    return g_GameMain != nullptr ? g_GameMain->My_Infomation.money : 0;
}

void CSendPresentDlg::applyAmountRule(int64_t amount) {
    amount = amount_entry::cutTo(amount, money());
    // Smaller amounts stay as typed, or the first digits of a longer number would be cut to 0.
    // With 50,000,000 in hand, 5 stays 5, while 27,500,000 loses its remainder of 7,500,000 and
    // becomes 20,000,000.
    if (amount > kPresentMinimum) {
        amount -= amount % kPresentMinimum;
    }
    m_PresentAmount = amount;
    showAmount();
}

void CSendPresentDlg::showAmount() {
    amountField->setString(std::to_string(m_PresentAmount));
    myMoneyText->setString(toStringWithComma(money() - m_PresentAmount, true));
    givePresentButton->setEnabled(m_PresentAmount >= kPresentMinimum);
}

std::optional<std::string> CSendPresentDlg::addressee() const {
    const std::string& typed = m_AddresseeName->getString();
    if (typed.empty() || g_GameMain == nullptr) {
        return std::nullopt;
    }
    // The record holds the nickname as the server sent it (EUC-KR); the field holds UTF-8.
    const std::string& own = g_GameMain->My_Infomation.nickname;
    // Both forms are compared, so the player's own name is caught whether or not conversion
    // changes it.
    if (typed == own || typed == StrConv::a2u(own)) {
        return std::nullopt;
    }
    return typed;
}

void CSendPresentDlg::On_TouchEvent_Close() {
    setVisible(false);
    notifyScreenClosed();
}

void CSendPresentDlg::On_TouchEvent_Give() {
    const std::optional<std::string> nickname = addressee();
    // Only a whole present goes out: at least the minimum, and no more than the money now
    // (it may have moved since the amount was typed).
    if (!nickname || m_PresentAmount < kPresentMinimum || m_PresentAmount > money()) {
        return;
    }
    g_GameMain->SendPacket(
        SendPresentRequest{.nickname = *nickname, .kind = 1, .amount = m_PresentAmount});
    setVisible(false);
}

void CSendPresentDlg::On_TouchEvent_CheckNickname() {
    const std::optional<std::string> nickname = addressee();
    if (!nickname) {
        return;
    }
    CGameMain& main = *g_GameMain;
    // The callback captures nothing and looks up g_GameMain again when it runs, so it does not
    // depend on this dialog still existing. It is stored before the request goes out, so it is in
    // place for the answer.
    main.m_CheckResultCallback = [](uint8_t result) {
        if (g_GameMain != nullptr) {
            g_GameMain->resultCheckNick_Present(static_cast<char>(result));
        }
    };
    main.SendPacket(NicknameCheckRequest{*nickname});
    main.SetInputEnable(false);
}

void CSendPresentDlg::On_TouchEvent_Digits(std::string_view digits) {
    // An empty result from the helper leaves the amount and the display as they were.
    if (std::optional<int64_t> amount = amount_entry::appended(amountField->getString(), digits)) {
        applyAmountRule(*amount);
    }
}

void CSendPresentDlg::On_TouchEvent_Backspace() {
    if (std::optional<int64_t> amount = amount_entry::afterBackspace(amountField->getString())) {
        applyAmountRule(*amount);
    }
}

void CSendPresentDlg::On_TouchEvent_Min() {
    // Sets the amount without the rule: 3,000,000 in hand gives 3,000,000, which is shown but
    // keeps the give button off, and a negative balance gives 0.
    m_PresentAmount = std::min(kPresentStep, std::max<int64_t>(money(), 0));
    showAmount();
}

void CSendPresentDlg::On_TouchEvent_Max() {
    applyAmountRule(money());
}
