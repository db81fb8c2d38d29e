/*
 * Builds a deposit amount from fixed steps and sends it as a request, with a countdown between
 * requests. The running amount exists only as the text of m_Cash: showing and reset write "0", an
 * add button parses it and writes the sum back, and ok parses it again before sending. The edition
 * picks both the step table and the amounts accepted. Sending disables ok and refills
 * m_OkCooldown, and update enables the button again.
 */
#include "scenes/dialogs/deposit_money_dlg.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/game_main.h"
#include "net/messages/economy_messages.h"
#include "rules/deposit_rules.h"
#include "rules/money_text.h"
#include "scenes/dialogs/amount_entry.h"

namespace {

constexpr int kEditionZero = 0;
constexpr int kEditionFour = 4;

// Indexed by tag, not sorted by size: tag 4 adds 100000, tag 5 adds 1000.
constexpr std::array<int64_t, CDepositMoneyDlg::kStepCount> kSteps = {10000, 20000,  30000,
                                                                      50000, 100000, 1000};
// The 0 at tag 5 makes buildLayout hide that button.
constexpr std::array<int64_t, CDepositMoneyDlg::kStepCount> kStepsEditionZero = {100,  300,  500,
                                                                                 1000, 2000, 0};

}  // namespace

int64_t CDepositMoneyDlg::stepOf(int edition, int tag) {
    // Tags come from the layout, so one outside 0 to 5 gives 0 instead of reading past the table.
    if (tag < 0 || tag >= kStepCount) {
        return 0;
    }
    const auto& steps = edition == kEditionZero ? kStepsEditionZero : kSteps;
    return steps[static_cast<size_t>(tag)];
}

bool CDepositMoneyDlg::editionAccepts(int edition, int64_t amount) {
    return isDepositAmountAllowed(amount, edition);
}

int CDepositMoneyDlg::edition() const {
    return g_GameMain != nullptr ? g_GameMain->m_EditionId : kEditionFour;
}

bool CDepositMoneyDlg::buildLayout() {
    if (!attachLayout(*this, kLayout)) {
        return false;
    }
    for (int tag = 0; tag < kStepCount; ++tag) {
        auto add = layoutRoot()->findAs<engine::ui::Button>("bg/add_cash_" + std::to_string(tag));
        // The tag decides the amount, not the number in the button's name.
        const int step = add->getTag();
        const int64_t amount = stepOf(edition(), step);
        add->setTitleText("+" + toStringWithComma(amount, true));
        // A button that adds nothing in this edition has no place on the screen.
        add->setVisible(amount > 0);
        // The listener keeps the tag, so the edition is looked up again at each press, while the
        // title and visibility stay as built here.
        add->addTouchEventListener([this, step](engine::Node*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::ENDED) {
                On_TouchEvent_AddCash(step);
            }
        });
    }
    if (edition() != kEditionZero) {
        m_BankInfo->setVisible(false);
        m_WechatId->setVisible(false);
    }
    // The amount is built with the buttons only.
    m_Cash->setEnabled(false);
    scheduleUpdate();
    return true;
}

void CDepositMoneyDlg::onShown() {
    m_Cash->setString("0");
    if (edition() == kEditionZero && g_GameMain != nullptr) {
        m_BankInfo->setString(g_GameMain->m_LinkTexts[1]);
        m_WechatId->setString(g_GameMain->m_LinkTexts[2]);
    }
}

void CDepositMoneyDlg::update(float dt) {
    // Counts while hidden too, so closing and opening again does not shorten the wait.
    m_OkCooldown -= dt;
    // The counter is refilled rather than stopped, so it keeps going round while idle, and
    // enabling ok again changes nothing. It starts at 0, so the first update with a positive dt
    // already ends a round.
    if (m_OkCooldown < 0.0f) {
        m_OkCooldown = kCooldownSeconds;
        m_Ok->setEnabled(true);
    }
}

void CDepositMoneyDlg::On_TouchEvent_Close() {
    setVisible(false);
    notifyScreenClosed();
}

void CDepositMoneyDlg::On_TouchEvent_Ok() {
    const std::string& name = m_DepositedName->getString();
    if (g_GameMain == nullptr || m_Cash->getString().empty() || name.empty()) {
        return;
    }
    const std::optional<int64_t> amount = amount_entry::parse(m_Cash->getString());
    if (!amount || !editionAccepts(edition(), *amount)) {
        return;
    }
    g_GameMain->SendPacket(DepositRequest{.depositorName = name, .amount = *amount});
    g_GameMain->SetInputEnable(false);
    setVisible(false);
    m_Ok->setEnabled(false);
    // The idle counter may be anywhere in its round. With 12 s left and no refill, ok would come
    // back after 12 s instead of 300.
    m_OkCooldown = kCooldownSeconds;
}

void CDepositMoneyDlg::On_TouchEvent_Reset() {
    m_Cash->setString("0");
}

void CDepositMoneyDlg::On_TouchEvent_AddCash(int tag) {
    const std::optional<int64_t> current = amount_entry::parse(m_Cash->getString());
    // The step is compared with the room left, so a sum that is too large is never formed. With
    // 5000 left below the maximum, a step of 10000 is refused. The inner min keeps the room from
    // going negative when the entry is already above the maximum.
    const int64_t step = stepOf(edition(), tag);
    // A sum above what a request may name is refused and the amount stays.
    if (!current || step > kDepositRequestMaximum - std::min(*current, kDepositRequestMaximum)) {
        return;
    }
    m_Cash->setString(std::to_string(*current + step));
}
