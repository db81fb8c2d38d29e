// The end of a Big Two hand: the amounts at the seats (a loser's with the multiplier of the
// cards left in the hand), the win effect at the winner's avatar, the win or lose animation and
// sound for the local player, and the result lines in the chat box. Everything stays until the
// end-of-round message clears the table.

#include <string>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "rules/bigtwo_rules.h"
#include "rules/money_text.h"
#include "tables/bigtwo/bigtwo_sound.h"
#include "tables/bigtwo/room_bigtwo.h"
#include "ui/chat_lines.h"
#include "ui/popup_ids.h"

namespace {

constexpr engine::Color3B kRuleColour{248, 238, 104};
constexpr engine::Color3B kWinnerColour{118, 209, 192};
constexpr engine::Color3B kLoserColour{213, 168, 85};
constexpr size_t kNameWidth = 5;

// The nickname as received (EUC-KR) widened with spaces to five bytes: the smaller half before it.
std::string paddedName(const std::string& name) {
    if (name.size() >= kNameWidth) {
        return name;
    }
    const size_t spaces = kNameWidth - name.size();
    const size_t before = spaces / 2;
    return std::string(before, ' ') + name + std::string(spaces - before, ' ');
}

}  // namespace

void CRoom_BigTwo::On_Result() {
    engine::log("On_Result start");
    const int mine = localSeat();
    localWon_ = false;
    for (const _T_GAME_RESULT_INFO& line : results_) {
        if (!isInRound(line.slot)) {
            continue;
        }
        SetPlayerMoney(line.slot, line.money);
        const std::string amount = toChipString(line.amount, false);
        const BigTwoIncomeWidgets& income = incomeWidgets_[line.slot];
        if (line.isWinner) {
            setAni_Win(line.slot);
            income.m_WinMoney->setVisible(true);
            income.m_WinText->setString(amount);
            localWon_ = localWon_ || line.slot == mine;
            continue;
        }
        const int multiplier = bigTwoLossMultiplier(handCards_[line.slot]);
        std::string text = "-" + amount;
        if (multiplier != 1) {
            text += "( X " + std::to_string(multiplier) + ")";
        }
        income.m_LoseMoney->setVisible(true);
        income.m_LoseText->setString(text);
    }
    if (!localPlaying()) {
        bigtwo_sound::play(bigtwo_sound::kWin);
    } else if (localWon_) {
        aniWinTimeline_->play("win_1", false);
        aniWinNode_->setVisible(true);
        bigtwo_sound::play(bigtwo_sound::kWin);
    } else {
        aniLoseTimeline_->play("lose_1", false);
        aniLoseNode_->setVisible(true);
        bigtwo_sound::play(bigtwo_sound::kLose);
    }
    SetResultMessage();
}

void CRoom_BigTwo::setAni_Win(int slot) {
    const CSeatPanel* panel = seatPanel(slot);
    if (panel == nullptr) {
        return;
    }
    const engine::Node& avatar = *panel->m_Avatar;
    const engine::Vec2 world = avatar.getParent() != nullptr
                                   ? avatar.getParent()->convertToWorldSpace(avatar.getPosition())
                                   : avatar.getPosition();
    const engine::Node* parent = m_WinEffectHolder->getParent();
    m_WinEffectHolder->setPosition(parent != nullptr ? parent->convertToNodeSpace(world) : world);
    m_WinEffectHolder->setVisible(true);
    winEffectTimeline_->gotoFrameAndPlay(0, true);
}

void CRoom_BigTwo::call_AniWin() {
    aniWinTimeline_->play("win_2", true);
}

void CRoom_BigTwo::call_AniLose() {
    aniLoseTimeline_->play("lose_2", true);
}

void CRoom_BigTwo::SetResultMessage() {
    if (g_GameMain == nullptr) {
        return;
    }
    auto* chat = dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get());
    if (chat == nullptr) {
        return;
    }
    engine::log("SetResultMessage start");
    const std::string rule(56, '-');
    chat->addGameMessage(rule, kRuleColour);
    for (const _T_GAME_RESULT_INFO& line : results_) {
        chat->addGameMessage(
            StrConv::a2u(paddedName(line.nickname)) + ": " + toChipString(line.amount, false),
            line.isWinner ? kWinnerColour : kLoserColour);
    }
    chat->addGameMessage(rule, kRuleColour);
    engine::log("SetResultMessage end");
}
