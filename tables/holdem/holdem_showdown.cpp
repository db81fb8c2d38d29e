// The end of a Hold'em round: the hands turned up, the result at the seats, the pot's chips
// flying to the winners, the summary in the chat box and the local player's "show my cards".

#include <algorithm>
#include <string>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "engine/core/actions.h"
#include "rules/card.h"
#include "rules/money_text.h"
#include "tables/holdem/holdem_sound.h"
#include "tables/holdem/room_holdem.h"
#include "ui/chat_lines.h"
#include "ui/layout_file.h"
#include "ui/popup_ids.h"

namespace {

constexpr engine::Color3B kDashColour{248, 238, 104};
constexpr engine::Color3B kWinnerColour{118, 209, 192};
constexpr engine::Color3B kLoserColour{213, 168, 85};

}  // namespace

void CRoom_Holdem::On_ApplyJokbo() {
    for (int seat = 0; seat < seatCount(); ++seat) {
        const HoldemSeatWidgets& w = m_SeatWidgets[seat];
        if (!w.root->isVisible() || !isInRound(seat)) {
            continue;
        }
        // The callers store the pockets first, because showPlayerCard draws whatever m_Pockets
        // holds. A folded seat loses its bet panel after half a second like the others, but its
        // cards are not turned up here.
        w.m_Betting->runAction(
            engine::Sequence::create({engine::DelayTime::create(0.5f), engine::Hide::create()}));
        hideBetSigns(seat, 0.5f);
        if (!m_Folded[seat]) {
            showPlayerCard(seat);
        }
    }
    m_Delay = 0.5f;
    Set_State(8);
}

void CRoom_Holdem::setShowDown() {
    // The flag stays up until Reset_Board. While it is set, On_DealCard_Community keeps the
    // current m_Delay instead of starting from zero, so board cards wait behind this animation.
    // The hands turn up at 1.8 seconds, inside the 3 seconds put in m_Delay.
    m_Showdown = true;
    m_AniShowdown->setVisible(true);
    m_AniShowdown->stopAllActions();
    if (m_ShowdownAnimation) {
        m_ShowdownAnimation->gotoFrameAndPlay(0, false);
    }
    m_AniShowdown->runAction(
        engine::Sequence::create({engine::DelayTime::create(1.8f), engine::CallFunc::create([this] {
                                      for (int seat = 0; seat < seatCount(); ++seat) {
                                          if (isInRound(seat) && !m_Folded[seat]) {
                                              showPlayerCard(seat);
                                          }
                                      }
                                      Call_AniEnd_Showdown();
                                  })}));
    m_Delay = 3.0f;
}

// Reached from the timed callback in setShowDown and from the timeline's own "showdown" frame
// event, in either order; hiding and pausing twice changes nothing.
void CRoom_Holdem::Call_AniEnd_Showdown() {
    m_AniShowdown->setVisible(false);
    if (m_ShowdownAnimation) {
        m_ShowdownAnimation->pause();
    }
}

// Needs the pocket in m_Pockets and the board in m_Community beforehand, since the pictures and
// the hand name come from them. A hidden seat or one out of the round is passed over, so callers
// need not check.
void CRoom_Holdem::showPlayerCard(int seat, float /*unused*/) {
    if (!isSeat(seat) || !m_SeatWidgets[seat].root->isVisible() || !isInRound(seat)) {
        return;
    }
    const HoldemSeatWidgets& w = m_SeatWidgets[seat];
    m_CardsShown[seat] = 1;
    if (isLocalSeat(seat)) {
        m_MyCard0->setVisible(false);
        m_MyCard1->setVisible(false);
        // The local hand moves from its separate pair to the seat's own cards, and the name panel
        // shifts with it; Reset_Board puts the panel back at m_MyJokboHome.
        m_MyJokboPanel->setPositionX(638);
    }
    showCardRankString(seat);
    w.m_BgJokbo->setVisible(true);
    w.m_FaceDown0->setVisible(false);
    w.m_FaceDown1->setVisible(false);
    showCard(*w.m_FaceUp0, m_Pockets[seat][0]);
    showCard(*w.m_FaceUp1, m_Pockets[seat][1]);
    w.m_FaceUp0->setVisible(true);
    w.m_FaceUp1->setVisible(true);
}

void CRoom_Holdem::On_Result(bool showResult) {
    // State 9 comes first: On_ShowCardBox, which may be called at the end of this method, refuses
    // to send in any other state.
    Set_State(9);
    m_Pot = 0;
    int handled = 0;
    for (const _T_GAME_RESULT_INFO& record : m_Results) {
        const int seat = record.slot;
        if (!isInRound(seat)) {
            continue;
        }
        SetPlayerMoney(seat, record.money);
        if (!record.isWinner) {
            continue;
        }
        if (isLocalSeat(seat)) {
            m_LocalWinner = true;
        }
        setAni_Win(seat, 0);
        const HoldemSeatWidgets& w = m_SeatWidgets[seat];
        w.m_BgIncome->setVisible(true);
        w.m_Income->setString(toChipString(record.amount));
        flyExtrasToWinner(seat, handled++);
    }
    playSound("Sound/win_high.wav");
    // m_ChipAniTime is a countdown that update lowers each frame. With 0.6 left, the chips are
    // sent off 1.01 seconds from now.
    runAction(engine::Sequence::create({engine::DelayTime::create(m_ChipAniTime + 0.4f + 0.01f),
                                        engine::CallFunc::create([this] { moveChipToWinner(); })}));
    SetResultMessage(false);

    const int mine = localSeat();
    // A player who folded keeps the box, and so does a winner when showResult is set. A box ticked
    // earlier in the round is acted on now, since the tick had no effect before state 9.
    const bool keepBox = m_Folded[mine] != 0 || (showResult && m_LocalWinner);
    if (!keepBox) {
        m_ShowCard->setVisible(false);
    } else if (m_ShowCard->isSelected()) {
        On_ShowCardBox();
    }
}

void CRoom_Holdem::setAni_Win(int seat, int /*index*/) {
    _T_ROOM_USER_INFO* record = editableSeatRecord(seat);
    if (!isSeat(seat) || record == nullptr) {
        return;
    }
    engine::Node& win = *m_SeatWidgets[seat].m_NodeWin;
    win.setVisible(true);
    // Made on the seat's first win, kept for the next ones.
    if (!record->winAnimation) {
        engine::LoadedLayout effect = loadLayoutFile("Room/Holdem/Ani_Win/Node_AniWin.csb");
        // Nothing is stored when the file gives no root or no timeline, so the next win tries to
        // load it again.
        if (!effect.root || !effect.timeline) {
            return;
        }
        const engine::Size size = win.getContentSize();
        effect.root->setPosition({size.width / 2, size.height / 2});
        win.removeAllChildren();  // a seat taken anew starts without the last player's effect
        win.addChild(effect.root);
        effect.root->runAction(effect.timeline);
        record->winAnimation = effect.timeline;
    }
    record->winAnimation->gotoFrameAndPlay(0, false);
}

void CRoom_Holdem::playAllIn(int seat) {
    _T_ROOM_USER_INFO* record = editableSeatRecord(seat);
    if (!isSeat(seat) || record == nullptr) {
        return;
    }
    // The timeline is kept in the player's record but the node by seat. A record without a
    // timeline may therefore meet a node left by the previous player, which is removed before
    // another is added.
    if (!record->allInAnimation) {
        engine::LoadedLayout effect = loadLayoutFile("Room/Holdem/Ani_AllIn/Node_AniAllIn.csb");
        if (!effect.root || !effect.timeline) {
            return;
        }
        const HoldemSeatWidgets& w = m_SeatWidgets[seat];
        if (m_AllInNodes[seat]) {
            m_AllInNodes[seat]->removeFromParent();  // the last player's at this seat
        }
        effect.root->setPosition(w.m_BetSign->getPosition() + engine::Vec2{0, 30});
        w.root->addChild(effect.root);
        effect.root->runAction(effect.timeline);
        record->allInAnimation = effect.timeline;
        m_AllInNodes[seat] = effect.root;
    }
    m_AllInNodes[seat]->setVisible(true);
    record->allInAnimation->gotoFrameAndPlay(0, true);
}

// The betting round is over: each all-in animation plays to its end once more and stops.
void CRoom_Holdem::finishAllIns() {
    for (int seat = 0; seat < seatCount(); ++seat) {
        const _T_ROOM_USER_INFO* record = seatRecord(seat);
        // A paused or finished animation is left alone. Restarting from the current frame with
        // looping off lets a running one play out: at frame 20 of 60 it plays 20 to 60 and stops.
        if (record != nullptr && record->allInAnimation && record->allInAnimation->isPlaying()) {
            const auto& animation = record->allInAnimation;
            animation->gotoFrameAndPlay(animation->getCurrentFrame(), animation->getDuration(),
                                        false);
        }
    }
}

void CRoom_Holdem::stopSeatAnimations() {
    for (int seat = 0; seat < seatCount(); ++seat) {
        const _T_ROOM_USER_INFO* record = seatRecord(seat);
        if (record == nullptr) {
            continue;
        }
        if (record->winAnimation) {
            record->winAnimation->pause();
        }
        if (record->allInAnimation) {
            record->allInAnimation->pause();
        }
        if (m_AllInNodes[seat]) {
            m_AllInNodes[seat]->setVisible(false);
        }
    }
}

void CRoom_Holdem::moveChipToWinner() {
    std::vector<int> winners;
    for (int seat = 0; seat < seatCount(); ++seat) {
        if (m_Winner[seat]) {
            winners.push_back(seat);
        }
    }
    // The result message's own count decides the share; no winner leaves the pot where it is.
    const int count = m_ResultCount;
    // If the round ends before the delayed call arrives, Reset_Board has cleared m_Winner and the
    // call ends here.
    if (count <= 0 || winners.empty()) {
        return;
    }
    const std::vector<std::shared_ptr<engine::Node>> chips = m_TotalChips->getChildren();
    for (size_t j = 0; j < chips.size(); ++j) {
        // Chips are handed out in turn: with two winners and seven chips, chips 0, 2, 4 and 6 go
        // to the first seat and 1, 3 and 5 to the second. If the count exceeds the seats, as when
        // one seat has two winner records, the surplus chips stay in the pot.
        const size_t k = j % static_cast<size_t>(count);
        if (k >= winners.size()) {
            continue;
        }
        // The chip keeps its offset from the pot's place, so the pile holds its shape: a chip 12
        // to the right of m_PotPlace ends 12 to the right of the seat.
        const engine::Vec2 target = seatPlace(winners[k]) + (chips[j]->getPosition() - m_PotPlace);
        chips[j]->stopAllActions();
        chips[j]->runAction(
            engine::Sequence::create({engine::DelayTime::create(m_ChipAniTime),
                                      engine::Spawn::create({engine::MoveTo::create(0.4f, target),
                                                             engine::FadeTo::create(0.4f, 50)}),
                                      engine::RemoveSelf::create()}));
    }
}

void CRoom_Holdem::SetResultMessage(bool /*flag*/) {
    if (g_GameMain == nullptr) {
        return;
    }
    auto* chat = dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get());
    if (chat == nullptr) {
        return;
    }
    const std::string dashes(56, '-');
    chat->addGameMessage(dashes, kDashColour);
    for (const _T_GAME_RESULT_INFO& record : m_Results) {
        // m_Results holds the winners before the losers, as On_ResultMessage stored them, so the
        // chat lists them in that order.
        chat->addGameMessage(StrConv::a2u(record.nickname) + ": " + toChipString(record.amount),
                             record.isWinner ? kWinnerColour : kLoserColour);
    }
    chat->addGameMessage(dashes, kDashColour);
}

void CRoom_Holdem::On_ShowCardBox() {
    // The request is only sent once the result is shown; the box is then used up.
    if (m_State != 9) {
        return;
    }
    CPacket packet = HoldemShowCardRequest{localSeat()}.packet();
    if (g_GameMain != nullptr) {
        g_GameMain->SendPacket(packet);
    }
    // On_StartRound enables the box again for the next round.
    m_ShowCard->setEnabled(false);
    m_ShowCard->setTouchEnabled(false);
}

void CRoom_Holdem::On_ChatBox() {
    openChatBox();
}
