/*
 * Drives a form that keeps its choices only in its widgets. Binding the layout attaches the
 * listeners and the fixed settings; each showing then resets the boxes, redraws the stake labels
 * and checks the default stake against the player's money. Later clicks keep each group to one
 * choice and repeat that check. A stake index travels as the tag of its check box: the labels, the
 * balance check and the final request all read it from there, so the tags must match the indexes
 * of the stake tables.
 */
#include "scenes/lobby/make_room_dlg.h"

#include <array>
#include <string>

#include "app/game_main.h"
#include "engine/widgets/text.h"
#include "net/messages/game_kinds.h"
#include "rules/money_text.h"
#include "rules/stake_tables.h"

namespace {

using CheckBoxes = std::array<engine::ui::CheckBox*, 4>;

// Radio behaviour: the selected box cannot be clicked again, every other is free and off.
void selectOnly(engine::ui::CheckBox& chosen, std::span<engine::ui::CheckBox* const> group) {
    // The chosen box is recognised by its address, so it must be one of the group; otherwise the
    // loop would clear and enable every box. Null entries are skipped.
    for (engine::ui::CheckBox* box : group) {
        if (box == nullptr) {
            continue;
        }
        const bool isChosen = box == &chosen;
        box->setSelected(isChosen);
        // Disabling the chosen box stops a second click from clearing it, which would leave the
        // group with no choice.
        box->setEnabled(!isChosen);
    }
}

int32_t gameKind() {
    // Without the main controller the dialog behaves as it does for Hold'em.
    return g_GameMain != nullptr ? g_GameMain->m_GameKind : kGameHoldem;
}

}  // namespace

bool CMakeRoom::isBigTwo() const {
    return gameKind() == kGameBigTwo;
}

void CMakeRoom::onLayoutBound() {
    // A table password is a secret like any other: never shown in the clear.
    m_EditPassword->setPasswordEnabled(true);
    m_BgHoldem->setVisible(!isBigTwo());
    m_BgBigTwo->setVisible(isBigTwo());
    m_LimitPlayer->setVisible(isBigTwo());
    m_Password->addEventListener([this](engine::Node*, engine::ui::CheckBox::EventType type) {
        On_CheckBoxEvent_Pwd(type == engine::ui::CheckBox::EventType::SELECTED);
    });
    // The showing code clears this box but does not enable it again, so the restriction holds each
    // time the dialog opens.
    if (g_GameMain != nullptr && g_GameMain->m_RoomPasswordRestriction == 1) {
        m_Password->setEnabled(false);
    }
    m_EditPassword->setString("");
    m_EditPassword->setEnabled(false);
    // The first stake box is hidden and gets no listener below, yet it stays in the groups, so
    // resets and the search for the chosen stake still cover it.
    m_Bet1->setVisible(false);
    for (engine::ui::CheckBox* box : {m_Bet2.get(), m_Bet3.get(), m_Bet4.get()}) {
        box->addEventListener([this, box](engine::Node*, engine::ui::CheckBox::EventType type) {
            On_CheckBoxEvent_BetIndex(*box, type == engine::ui::CheckBox::EventType::SELECTED);
        });
    }
    for (engine::ui::CheckBox* box : {m_TwoSeats.get(), m_FourSeats.get()}) {
        box->addEventListener([this, box](engine::Node*, engine::ui::CheckBox::EventType type) {
            On_CheckBoxEvent_LimitPlayer(*box, type == engine::ui::CheckBox::EventType::SELECTED);
        });
    }
}

// The label beside each stake box says what the stake is and what it takes to sit down.
void CMakeRoom::showStakeLabels() {
    if (g_GameMain == nullptr) {
        return;
    }
    const int32_t kind = gameKind();
    const int32_t edition = g_GameMain->m_EditionId;
    const CheckBoxes boxes{m_Bet1.get(), m_Bet2.get(), m_Bet3.get(), m_Bet4.get()};
    for (size_t i = 0; i < boxes.size(); ++i) {
        // Labels are numbered from 1 and the array from 0: entry 0 belongs to label_1. A layout
        // without one of the labels just loses that text.
        auto label = m_BetIndex->findAs<engine::ui::Text>("label_" +
                                                          std::to_string(static_cast<int>(i) + 1));
        if (!label) {
            continue;
        }
        const int stake = boxes[i]->getTag();
        const int64_t enter = getRoomEnterMoney(kind, stake, edition);
        const int64_t limit = getRoomLimitMoney(kind, stake, edition);
        std::string text = "STAKE " + toStringWithComma(getRoomStakeMoney(kind, stake, edition)) +
                           "   BUY-IN " + toStringWithComma(enter) + "~";
        // A limit of 0 means no upper bound, so the range stays open: an entry of 10,000 reads
        // "10,000~", and with a limit of 50,000 it reads "10,000~50,000".
        if (limit > 0) {
            text += toStringWithComma(limit);
        }
        label->setString(text);
        // The label follows its box, so the hidden first stake shows no text either.
        label->setVisible(boxes[i]->isVisible());
    }
}

void CMakeRoom::onShown() {
    // With no bound button there is no layout to reset, and the widget pointers used below could
    // be null.
    if (!m_Make) {
        return;
    }
    m_Password->setSelected(false);
    m_EditPassword->setString("");
    m_EditPassword->setEnabled(false);
    // All boxes are freed first, because the choice made in an earlier showing left one of them
    // disabled.
    for (engine::ui::CheckBox* box : {m_Bet1.get(), m_Bet2.get(), m_Bet3.get(), m_Bet4.get()}) {
        box->setSelected(false);
        box->setEnabled(true);
    }
    m_Bet2->setSelected(true);
    m_Bet2->setEnabled(false);
    // The button must match the default stake now, not the stake picked the last time the dialog
    // was open.
    setEnabled_MakeButton(m_Bet2->getTag());
    // The game kind is read anew at each showing, so the parts that depend on it are set again
    // here.
    m_BgBigTwo->setVisible(isBigTwo());
    m_BgHoldem->setVisible(!isBigTwo());
    m_LimitPlayer->setVisible(isBigTwo());
    if (isBigTwo()) {
        m_TwoSeats->setSelected(true);
        m_TwoSeats->setEnabled(false);
        m_FourSeats->setSelected(false);
        m_FourSeats->setEnabled(true);
    }
    showStakeLabels();
}

void CMakeRoom::setEnabled_MakeButton(int stakeIndex) {
    if (g_GameMain == nullptr) {
        return;
    }
    const int32_t edition = g_GameMain->m_EditionId;
    const int64_t money = g_GameMain->My_Infomation.money;
    const int64_t enter = getRoomEnterMoney(gameKind(), stakeIndex, edition);
    const int64_t limit = getRoomLimitMoney(gameKind(), stakeIndex, edition);
    // Both ends count as fitting: with an entry of 10,000 and a limit of 50,000, balances of
    // 10,000 and 50,000 pass, while 9,999 and 50,001 do not.
    const bool fits = money >= enter && (limit == 0 || money <= limit);
    m_Make->setEnabled(fits);
}

void CMakeRoom::On_CheckBoxEvent_Pwd(bool selected) {
    // The text is dropped on ticking and unticking alike, so an earlier password never reappears.
    m_EditPassword->setString("");
    m_EditPassword->setEnabled(selected);
}

void CMakeRoom::On_CheckBoxEvent_BetIndex(engine::ui::CheckBox& box, bool selected) {
    if (selected) {
        const CheckBoxes group{m_Bet1.get(), m_Bet2.get(), m_Bet3.get(), m_Bet4.get()};
        selectOnly(box, group);
    }
    setEnabled_MakeButton(box.getTag());
}

void CMakeRoom::On_CheckBoxEvent_LimitPlayer(engine::ui::CheckBox& box, bool selected) {
    if (selected) {
        const std::array<engine::ui::CheckBox*, 2> group{m_TwoSeats.get(), m_FourSeats.get()};
        selectOnly(box, group);
    }
}

void CMakeRoom::On_TouchEvent_Make() {
    if (g_GameMain == nullptr) {
        return;
    }
    engine::ui::CheckBox* chosen = nullptr;
    // The radio groups keep one box selected at most, so the first hit is the choice; with none,
    // no request is sent.
    for (engine::ui::CheckBox* box : {m_Bet1.get(), m_Bet2.get(), m_Bet3.get(), m_Bet4.get()}) {
        if (box->isSelected()) {
            chosen = box;
            break;
        }
    }
    if (chosen == nullptr) {
        return;
    }
    // Nine seats hold for Hold'em and for any kind without a case below. Only Big Two reads the
    // seat boxes.
    int seats = 9;
    switch (gameKind()) {
        case kGameBaccarat:
            seats = 7;
            break;
        case kGameBlackjack:
            seats = 5;
            break;
        case kGameBigTwo:
            seats = m_TwoSeats->isSelected() ? 2 : 4;
            break;
        default:
            break;
    }
    // The tick decides, not the text: an unticked box sends an empty password.
    const std::string password = m_Password->isSelected() ? m_EditPassword->getString() : "";
    g_GameMain->SendMakeRoom(chosen->getTag(), "", password, seats);
}

void CMakeRoom::On_TouchEvent_Cancel() {
    // The dialog is already hidden when the closing is reported.
    setVisible(false);
    notifyScreenClosed();
}
