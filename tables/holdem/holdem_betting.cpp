// The local player's betting controls on the Hold'em table, the reserve boxes that answer a turn
// in advance, and the bets and pots drawn as chip columns.

#include <algorithm>
#include <array>
#include <string>

#include "app/game_main.h"
#include "engine/core/actions.h"
#include "engine/widgets/image_view.h"
#include "rules/money_text.h"
#include "rules/poker_voice.h"
#include "tables/holdem/action_look.h"
#include "tables/holdem/chip_columns.h"
#include "tables/holdem/holdem_sound.h"
#include "tables/holdem/room_holdem.h"

namespace {

constexpr float kChipFly = 0.4f;
constexpr float kChipStep = 28.0f;

// Changes a slider key without hiding it, so a key that cannot be used stays on the panel in its
// dimmed state.
void setKey(engine::ui::Button& key, bool on) {
    key.setEnabled(on);
    key.setTouchEnabled(on);
    key.setBright(on);
}

// Unlike setKey, this also takes the button off the screen. SetEnabled_BetButton later reads the
// call button's visibility to tell whether a call is on offer.
void showButton(engine::ui::Button& button, bool on) {
    button.setEnabled(on);
    button.setTouchEnabled(on);
    button.setVisible(on);
}

}  // namespace

// The betting view the amounts are computed from: the round's values and the local seat's.
void CRoom_Holdem::refreshBetView() {
    const int mine = localSeat();
    m_BetView.callLevel = m_CallLevel;
    m_BetView.highestBet = m_HighestBet;
    m_BetView.myBet = m_SeatBets[mine];
    m_BetView.money = localMoney();
    // Without the game object the stake is 0, so the plus and minus steps add nothing.
    m_BetView.stake = g_GameMain != nullptr ? g_GameMain->m_Room.stakeMoney : 0;
}

// Switches the whole set at once, whatever the turn allows; SetEnabled_BetButton narrows it down
// afterwards. The call amount is cleared here, so a turn without a call never shows the previous
// one.
void CRoom_Holdem::setEnabledBetButtons(bool on) {
    for (auto* button :
         {m_ButtonCheck.get(), m_ButtonRaise.get(), m_ButtonFold.get(), m_ButtonCall.get()}) {
        showButton(*button, on);
    }
    m_SliderPanel->setVisible(on);
    m_CallMoney->setString("");
}

// Shows all controls first and then takes away those the turn does not allow. The bet view has to
// be refreshed before the first amount is computed, because the slider methods called from here
// read it too.
void CRoom_Holdem::SetEnabled_BetButton(bool on) {
    setEnabledBetButtons(on);
    if (!on) {
        return;
    }
    refreshBetView();
    // An earlier turn with too little money for a full raise may have locked the slider and its
    // keys, so they are unlocked before the new amounts are known.
    m_Slider->setEnabled(true);
    m_Slider->setTouchEnabled(true);
    setKey(*m_PlusMoney, true);
    setKey(*m_MinusMoney, true);
    const int64_t money = m_BetView.money;
    const int64_t toCall = amountToCall(m_BetView);
    // Check when nothing is owed, call otherwise. Whether anyone has bet is not the test: the
    // big blind, whom everyone has only called, owes nothing and must be able to check.
    showButton(toCall > 0 ? *m_ButtonCheck : *m_ButtonCall, false);
    // A raise needs money beyond the call. With 500 left and 500 owed, the raise button and the
    // slider go away and the call button stays.
    if (toCall < money) {
        m_MinimumRaise = minimumRaise(m_BetView);
        m_RaiseAmount = m_MinimumRaise;
        // Money below the regular minimum leaves a single raise, everything the seat has. The
        // minimum drops to that amount and the slider is locked at its end, so no other amount can
        // be picked.
        if (money < m_RaiseAmount) {
            m_MinimumRaise = money;
            m_Slider->setPercent(100);
            m_Slider->setEnabled(false);
            setKey(*m_PlusMoney, false);
            setKey(*m_MinusMoney, false);
        } else {
            m_Slider->setPercent(0);
        }
        // Called directly so that the raise amount, the label and the panel's place match the
        // percent just set.
        On_SliderEvent();
        m_AllInMoney->setString(toChipString(money));
    } else {
        showButton(*m_ButtonRaise, false);
        m_SliderPanel->setVisible(false);
    }
    // A call never costs more than the seat has: with 800 owed and 300 left, the label shows 300.
    if (m_ButtonCall->isVisible()) {
        m_CallMoney->setString(toChipString(std::min(money, toCall)));
    }
    // Nobody left to call a raise: every other player in the round is all in.
    bool anyoneElseHasMoney = false;
    for (int seat = 0; seat < seatCount(); ++seat) {
        if (!isLocalSeat(seat) && isInRound(seat) && seatRecord(seat)->money > 0) {
            anyoneElseHasMoney = true;
        }
    }
    if (!anyoneElseHasMoney) {
        showButton(*m_ButtonRaise, false);
    }
}

void CRoom_Holdem::On_Check() {
    OnButtonClick_Betting(kHoldemCheck, false);
}
void CRoom_Holdem::On_Raise() {
    OnButtonClick_Betting(kHoldemRaise, false);
}
void CRoom_Holdem::On_Fold() {
    OnButtonClick_Betting(kHoldemFold, false);
}
void CRoom_Holdem::On_Call() {
    OnButtonClick_Betting(kHoldemCall, false);
}

// The buttons go away before the request is sent, so a second tap in the same turn cannot send
// another one.
void CRoom_Holdem::OnButtonClick_Betting(int action, bool /*flag*/) {
    setEnabledBetButtons(false);
    Send_BetMoney(localSeat(), action);
}

// The common way out for buttons and reserve boxes. The view is refreshed here because a reserve
// bet can be sent without the buttons having been shown. For a raise, m_RaiseAmount must already
// hold the wanted amount.
void CRoom_Holdem::Send_BetMoney(int seat, int action) {
    refreshBetView();
    const int64_t amount = betRequestAmount(action, m_RaiseAmount, m_BetView);
    CPacket packet = HoldemBetRequest{m_GameNumber, seat, action, amount}.packet();
    if (g_GameMain != nullptr) {
        g_GameMain->SendPacket(packet);
    }
}

// Uses the money stored in the bet view, so the result belongs to the last refreshBetView, not to
// a later change of the seat's money.
int64_t CRoom_Holdem::getRaiseMoneyBySlider() const {
    return raiseBySlider(m_MinimumRaise, m_BetView.money, m_Slider->getPercent());
}

// Turns the slider's percent into the raise to send. The amount is clamped after it is snapped to
// the stake, since snapping could carry it past the minimum or past the seat's money.
void CRoom_Holdem::On_SliderEvent() {
    const int percent = m_Slider->getPercent();
    const int64_t snapped = snapRaiseToStake(getRaiseMoneyBySlider(), m_BetView.stake, percent);
    m_RaiseAmount = clampRaise(snapped, m_MinimumRaise, m_BetView.money);
    const float width = m_Slider->getContentSize().width;
    // The slider's position is taken as its middle. At x 400 with a width of 300 the left end is
    // 250, and 50 percent puts the amount panel back at 400.
    const float left = m_Slider->getPositionX() - width / 2;
    m_AmountPanel->setPositionX(left + width * static_cast<float>(percent) * 0.01f);
    m_Amount->setString(toStringWithComma(m_RaiseAmount));
}

// Steps from the amount the slider stands for, then writes the result back as a percent.
// On_SliderEvent derives m_RaiseAmount from that percent again, so the slider stays the single
// source of the amount. The saturating addition keeps a huge stake from wrapping round.
void CRoom_Holdem::stepRaise(int64_t delta) {
    const int64_t money = m_BetView.money;
    m_RaiseAmount =
        clampRaise(saturatingAdd(getRaiseMoneyBySlider(), delta), m_MinimumRaise, money);
    m_Slider->setPercent(percentForRaise(m_RaiseAmount, m_MinimumRaise, money));
    On_SliderEvent();
    // On_SliderEvent has just written the amount with commas; after a step the label shows it in
    // chip form instead.
    m_Amount->setString(toChipString(m_RaiseAmount));
}

void CRoom_Holdem::On_Plus() {
    stepRaise(m_BetView.stake);
}
void CRoom_Holdem::On_Minus() {
    stepRaise(saturatingSub(0, m_BetView.stake));
}
// Moves the slider to its end and sends nothing; the bet goes out when the raise button is
// pressed.
void CRoom_Holdem::On_AllIn() {
    m_Slider->setPercent(100);
    On_SliderEvent();
}

// ---- reserve bets ---------------------------------------------------------------------------

std::vector<engine::ui::CheckBox*> CRoom_Holdem::reserveBoxes() const {
    // In the order of ReserveBox.
    return {m_ReserveFold.get(), m_ReserveCheckFold.get(), m_ReserveCheck.get(),
            m_ReserveCall.get(), m_ReserveCallAny.get(),   m_ReserveAllIn.get()};
}

// Hiding a box also unticks it, so applyReserveBet cannot act on a choice the player no longer
// sees. Showing a box leaves its tick as it was.
void CRoom_Holdem::SetEnabled_ReserveBetCheckBox(bool on) {
    auto set = [](engine::ui::CheckBox& box, bool show) {
        box.setEnabled(show);
        box.setTouchEnabled(show);
        box.setVisible(show);
        if (!show) {
            box.setSelected(false);
        }
    };
    if (!on) {
        for (engine::ui::CheckBox* box : reserveBoxes()) {
            set(*box, false);
        }
        return;
    }
    for (engine::ui::CheckBox* box : {m_ReserveFold.get(), m_ReserveCheckFold.get(),
                                      m_ReserveCallAny.get(), m_ReserveAllIn.get()}) {
        set(*box, true);
    }
    // With something to call there is nothing to check: "call" takes its place. The blinds
    // count: before the flop only the big blind may owe nothing.
    refreshBetView();
    const bool someoneBet = amountToCall(m_BetView) > 0;
    set(*m_ReserveCheck, !someoneBet);
    set(*m_ReserveCall, someoneBet);
}

// Makes the boxes exclusive. The touched box is left alone, so it keeps whatever state the touch
// gave it.
void CRoom_Holdem::On_TouchEvent_ReserveBet(engine::ui::CheckBox* touched) {
    for (engine::ui::CheckBox* box : reserveBoxes()) {
        if (box != touched) {
            box->setSelected(false);
        }
    }
}

// Answers the turn from the ticked box and returns true when a bet request was handed on, false
// when the player still has to choose.
bool CRoom_Holdem::applyReserveBet() {
    const std::vector<engine::ui::CheckBox*> boxes = reserveBoxes();
    refreshBetView();
    const bool somethingToCall = amountToCall(m_BetView) > 0;
    // A negative action stands for no answer, both before a tick is found and when reserveAction
    // finds none for the situation.
    int action = -1;
    bool anySelected = false;
    // The index is passed on as the ReserveBox value, so reserveBoxes must keep its order in step
    // with that enumeration.
    for (int box = 0; box < kReserveBoxCount; ++box) {
        if (!boxes[box]->isSelected()) {
            continue;
        }
        anySelected = true;
        action = reserveAction(box, somethingToCall);
        // Send_BetMoney takes the amount from m_RaiseAmount, which may still hold a value from an
        // earlier turn, so all-in sets it to the seat's whole money.
        if (box == kReserveAllIn) {
            m_RaiseAmount = localMoney();
        }
    }
    // Ticks are cleared before the result is checked, so a reserve counts for one turn even when
    // it leads to no action.
    for (engine::ui::CheckBox* box : boxes) {
        box->setSelected(false);
    }
    if (!anySelected || action < 0) {
        return false;
    }
    Send_BetMoney(localSeat(), action);
    return true;
}

// ---- bets on the table ----------------------------------------------------------------------

void CRoom_Holdem::hideBetSigns(int seat, float after) {
    for (const auto& sign : m_SeatWidgets[seat].m_BetSign->getChildren()) {
        // A delayed hide may still be waiting from the end of the last betting round. Left
        // running, it would take away a sign that SetBetMoney has since shown.
        sign->stopAllActions();
        if (after <= 0) {
            sign->setVisible(false);
        } else if (sign->isVisible()) {
            sign->runAction(engine::Sequence::create(
                {engine::DelayTime::create(after), engine::Hide::create()}));
        }
    }
}

// Takes over a seat's bet as reported: first the amounts, then the sign, the sounds and the chips.
// `bet` is the seat's total for this betting round, not the addition, because it replaces the
// stored value.
void CRoom_Holdem::SetBetMoney(int seat, int64_t money, int64_t bet, int action) {
    stopTimer();
    // A short all-in can be lower than the highest bet, and the maximum keeps it from lowering
    // that value.
    m_HighestBet = std::max(m_HighestBet, bet);
    const int64_t previousBet = m_SeatBets[seat];
    m_SeatBets[seat] = bet;
    // Has to be read before SetPlayerMoney stores the new money. A seat going from 300 to 0 is
    // shown as all-in, while one that already stood at 0 keeps its reported action.
    const int64_t moneyBefore = seatRecord(seat)->money;
    SetPlayerMoney(seat, money);
    // A bet that empties the seat's money is an all-in, whatever the server called it.
    const int shown = moneyBefore > 0 && money == 0 ? kHoldemAllIn : action;

    const HoldemSeatWidgets& w = m_SeatWidgets[seat];
    w.m_Betting->setVisible(true);
    w.m_BetMoney->setString(toChipString(bet));
    hideBetSigns(seat, 0);
    if (const char* sign = actionLook(shown).sign) {
        if (std::shared_ptr<engine::Node> node = w.m_BetSign->getChildByName(sign)) {
            node->setVisible(true);
        }
    }
    // The sound is the action's, the voice the one shown.
    playSound(actionLook(action).sound);
    const _T_ROOM_USER_INFO* record = seatRecord(seat);
    playSound(GetPokerVoiceID(record->voice, actionLook(shown).voiceColumn));

    if (shown == kHoldemAllIn) {
        playAllIn(seat);
    }
    // The price has changed, so a reserved check or call no longer means what the player agreed
    // to. The other reserve boxes keep their ticks.
    if (shown == kHoldemRaise) {
        m_ReserveCheck->setSelected(false);
        m_ReserveCall->setSelected(false);
    }
    if (shown == kHoldemFold) {
        m_Folded[seat] = 1;
        w.m_Cover->setVisible(true);
        for (const auto& chip : w.m_Chips->getChildren()) {
            // Chips are placed in the coordinates of their seat's node, so the pot place is
            // converted before they move there.
            const engine::Vec2 to = w.m_Chips->convertToNodeSpace(m_PotPlace);
            chip->runAction(engine::Sequence::create(
                {engine::MoveTo::create(kChipFly, to), engine::RemoveSelf::create()}));
        }
        // Waits for the folded chips to arrive, then redraws the pot without the bets still lying
        // in front of live seats. With a pot of 1,000 and live bets of 200 and 300, the middle
        // shows 500. The sum is taken when the callback runs, so it includes bets made during the
        // flight.
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(kChipFly), engine::CallFunc::create([this] {
                 int64_t live = 0;
                 for (int s = 0; s < seatCount(); ++s) {
                     if (isInRound(s) && !m_Folded[s]) {
                         live = saturatingAdd(live, m_SeatBets[s]);
                     }
                 }
                 ConvertBetToChip(saturatingSub(m_Pot, live), *m_TotalChips, true, false, true);
             })}));
    }
    // The chips are redrawn only when the bet has grown; after a check the column already on the
    // table stays.
    if (bet > 0 && bet > previousBet) {
        ConvertBetToChip(bet, *w.m_Chips, editableSeatRecord(seat)->sideFlag != 0, true, true);
    }
}

// Closes a betting round: the bets fly to the middle, the pot is redrawn and the round's amounts
// return to zero. m_Pot is not touched, since the redraw reads it later.
void CRoom_Holdem::completeBet() {
    SetEnabled_ReserveBetCheckBox(false);
    finishAllIns();
    bool moved = false;
    for (int seat = 0; seat < seatCount(); ++seat) {
        if (!isInRound(seat)) {
            continue;
        }
        const HoldemSeatWidgets& w = m_SeatWidgets[seat];
        w.m_Betting->setVisible(false);
        hideBetSigns(seat, 0.5f);
        const engine::Vec2 to = w.m_Chips->convertToNodeSpace(m_PotPlace);
        for (const auto& chip : w.m_Chips->getChildren()) {
            chip->stopAllActions();
            chip->runAction(engine::Sequence::create({engine::DelayTime::create(m_ChipAniTime),
                                                      engine::MoveTo::create(kChipFly, to),
                                                      engine::RemoveSelf::create()}));
            moved = true;
        }
    }
    if (moved) {
        // The pot is redrawn after the same delay and flight time as the chips, so the new columns
        // replace them as they arrive. Without any chips moved, the drawn pot stays as it is.
        runAction(engine::Sequence::create(
            {engine::DelayTime::create(m_ChipAniTime + kChipFly), engine::CallFunc::create([this] {
                 ConvertBetToChip(m_Pot, *m_TotalChips, true, false, true);
             })}));
        // Adds the flight to the animation time, so whatever reads it next counts the flight as
        // well.
        m_ChipAniTime += kChipFly;
    }
    m_CallLevel = m_HighestBet = m_MinimumRaise = m_RaiseAmount = 0;
    m_SeatBets.fill(0);
    m_StrongestAction = 0;
    m_TurnSeat = -1;
    // Comes after the reset, so the view holds the cleared bets and not those of the round just
    // closed.
    refreshBetView();
}

namespace {

// The picture of a chip of the column `digit` (0: the lowest); a pot may need 45 of them.
const std::string& chipPicture(int digit) {
    // Built once, on the first call, and then shared, so drawing many chips does not put the names
    // together again. Column 0 uses the picture numbered 01.
    static const std::array<std::string, kChipColumnCount> pictures = [] {
        std::array<std::string, kChipColumnCount> names;
        for (int d = 0; d < kChipColumnCount; ++d) {
            names[static_cast<size_t>(d)] =
                "Room/Holdem/batting_chip_0" + std::to_string(d + 1) + ".png";
        }
        return names;
    }();
    return pictures[static_cast<size_t>(digit)];
}

}  // namespace

// Replaces the node's chips with columns for the full amount. `reset` restarts the animation clock
// and draws from the node's own origin; without it the drop waits for the time already counted and
// the pot place is the base.
void CRoom_Holdem::ConvertBetToChip(int64_t amount, engine::Node& node, bool fromBase, bool reset,
                                    bool animate) {
    node.removeAllChildren();
    if (reset) {
        m_ChipAniTime = 0;
    }
    const std::array<int, kChipColumnCount> chips = chipColumns(amount);
    const int columns =
        static_cast<int>(std::count_if(chips.begin(), chips.end(), [](int n) { return n > 0; }));
    // The pot is drawn from the pot place; a seat's chips from its own chips node.
    const engine::Vec2 base = reset ? engine::Vec2{} : node.convertToNodeSpace(m_PotPlace);
    // Columns are laid from right to left, lowest digit first. For 12,340 there are four columns:
    // with fromBase they stand at 0, -28, -56 and -84 from the base, without it at 112, 84, 56 and
    // 28.
    float x = fromBase ? base.x : base.x + kChipStep * static_cast<float>(columns);
    const float startTime = m_ChipAniTime;
    float longestWait = 0;
    for (int digit = 0; digit < kChipColumnCount; ++digit) {
        // Every column starts at the same moment, and the chips within it follow 0.05 seconds
        // apart.
        float wait = startTime;
        for (int k = 0; k < chips[digit]; ++k) {
            auto chip = engine::ui::ImageView::create(chipPicture(digit));
            chip->setContentSize({26, 26});
            const engine::Vec2 place{x, base.y + 4.0f * static_cast<float>(k)};
            node.addChild(chip);
            if (animate) {
                chip->setPosition(place + engine::Vec2{0, 40.0f + 6.0f * static_cast<float>(k)});
                chip->runAction(engine::Sequence::create(
                    {engine::DelayTime::create(wait),
                     engine::EaseBounceOut::create(engine::MoveTo::create(0.5f, place))}));
                wait += 0.05f;
            } else {
                chip->setPosition(place);
            }
        }
        longestWait = std::max(longestWait, wait - startTime);
        // A zero digit takes up no room: 10,340 gives the digits 4, 3, 0 and 1, drawn as three
        // columns without a gap.
        if (chips[digit] > 0) {
            x -= kChipStep;
        }
    }
    // Leaves the time at which the last chip has landed, with a little to spare over the 0.5
    // second drop. A tallest column of four chips starting at 0 gives 0.2 + 0.52 = 0.72 seconds.
    m_ChipAniTime = longestWait + startTime + (animate ? 0.52f : 0.0f);
}
