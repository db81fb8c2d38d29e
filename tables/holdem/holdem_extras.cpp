// The extras of a Hold'em table that the server decides and the table only shows: the jackpot
// counter above the felt, a jackpot prize at the winner's seat, the award event's flying prize
// and the reel game's three reels, award picture and coin.

#include <cstdio>
#include <string>

#include "app/game_main.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/platform/audio.h"
#include "engine/widgets/clipping_node.h"
#include "rules/stake_tables.h"
#include "tables/holdem/holdem_sound.h"
#include "tables/holdem/room_holdem.h"
#include "ui/jackpot_counter.h"
#include "ui/layout_file.h"

namespace {

constexpr const char* kAniJackpotFile = "Room/Holdem/Ani_Jackpot/Node_AniJackpot.csb";
constexpr const char* kPrizeMoneyFile = "Room/Holdem/PrizeMoney/Node_PrizeMoney.csb";
constexpr const char* kAniEventFile = "Room/Holdem/Ani_Event/Node_AniEvent.csb";
constexpr const char* kReelIconFile = "Room/Holdem/SlotMachine/Node_ReelIcon.csb";
constexpr const char* kSlotMachineFile = "Room/Holdem/SlotMachine/Node_SlotMachine.csb";
constexpr const char* kEventMoneyFile = "Room/Holdem/SlotMachine/Node_EventMoney.csb";
constexpr const char* kPrizeDigitFrames = "Room/Holdem/PrizeMoney/event_ani_%d.png";
constexpr const char* kAwardCopyFrame = "Room/Holdem/Ani_Event/event_ani_14.png";
constexpr float kJackpotRefreshSeconds = 2.0f;
constexpr float kFlyToWinnerSeconds = 0.9f;
constexpr float kAwardShift = 110.0f;  // the reel award steps aside for the award event's prize

// The award picture of the reel game by the room's Hold'em bet index (1 to 3) and award level.
const char* reelAwardPicture(int betIndex, int level) {
    static constexpr const char* kPictures[3][3] = {
        {"Room/Holdem/SlotMachine/slot_5000.png", "Room/Holdem/SlotMachine/slot_10000.png",
         "Room/Holdem/SlotMachine/slot_20000.png"},
        {"Room/Holdem/SlotMachine/slot_10000.png", "Room/Holdem/SlotMachine/slot_20000.png",
         "Room/Holdem/SlotMachine/slot_40000.png"},
        {"Room/Holdem/SlotMachine/slot_20000.png", "Room/Holdem/SlotMachine/slot_40000.png",
         "Room/Holdem/SlotMachine/slot_80000.png"}};
    // Both values count from 1, and anything outside 1 to 3 has no picture. The caller then leaves
    // the current picture in place. Index 2 with level 3 gives the 40000 picture.
    if (betIndex < 1 || betIndex > 3 || level < 1 || level > 3) {
        return nullptr;
    }
    return kPictures[betIndex - 1][level - 1];
}

// A prize row drawn with the table's prize digits.
std::shared_ptr<engine::Node> prizeRow(int64_t prize) {
    // Returns null when the layout cannot be loaded, so callers test the result before placing it.
    std::shared_ptr<engine::Node> row = loadLayoutFile(kPrizeMoneyFile).root;
    if (row) {
        // Call_AniEnd_Event and flyExtrasToWinner look the row up by this name to hide it, so the
        // three places must agree.
        row->setName("Node_PrizeMoney");
        updateJackpot(row.get(), prize, kPrizeDigitFrames);
    }
    return row;
}

}  // namespace

// ---- the jackpot counter and a jackpot prize ----------------------------------------------------

void CRoom_Holdem::updateJackpot(float dt) {
    // Counts the frame times down and goes on only when two seconds have been used up, so the
    // counter is not redrawn in every frame.
    m_JackpotRefresh -= dt;
    if (m_JackpotRefresh >= 0) {
        return;
    }
    m_JackpotRefresh = kJackpotRefreshSeconds;
    // The free function needs its leading colons, because the member of the same name hides it
    // inside the class.
    if (g_GameMain != nullptr) {
        ::updateJackpot(m_TotalJackpotMoney.get(),
                        jackpotValueOf(g_GameMain->m_GameValues, g_GameMain->m_GameKind));
    }
}

// Shows the prize at the seat of the given user. A user without a seat here is ignored, as there
// is no place to show it.
void CRoom_Holdem::setJackpotPrize(uint32_t userId, int64_t prize) {
    const int seat = getUserSlotIndex(userId);
    _T_ROOM_USER_INFO* record = editableSeatRecord(seat);
    if (seat < 0 || record == nullptr) {
        return;
    }
    engine::Node& node = *m_SeatWidgets[seat].m_JackpotPrize;
    node.setVisible(true);
    // A second jackpot at the same seat replaces the first one's banner and prize.
    node.removeAllChildren();
    engine::LoadedLayout banner = loadLayoutFile(kAniJackpotFile);
    if (banner.root) {
        banner.root->setPosition({148, 54});
        node.addChild(banner.root);
        if (banner.timeline) {
            // Kept in the seat's record so that resetExtras can pause the looping banner when the
            // round is cleared.
            record->jackpotAnimation = banner.timeline;
            banner.root->runAction(banner.timeline);
            banner.timeline->gotoFrameAndPlay(0, true);
        }
    }
    // The prize does not depend on the banner: if the banner's layout fails to load, the amount is
    // still shown.
    if (std::shared_ptr<engine::Node> row = prizeRow(prize)) {
        row->setPosition({148, 19});
        node.addChild(row);
    }
}

// ---- the award event ----------------------------------------------------------------------------

void CRoom_Holdem::setEventCountDown(int left) {
    m_EventCountdown->setVisible(true);
    for (const auto& child : m_EventCountdown->getChildren()) {
        child->setVisible(child->getTag() == left);
    }
}

// The round start and the snapshot: the award rides on this round, or its count-down shows. A
// table without award events sends no target (0) or one no count reaches; an award of nothing
// is not shown.
void CRoom_Holdem::applyAwardEvent(int32_t count, int32_t target, int64_t prize) {
    if (target <= 0) {
        return;
    }
    // Widened to 64 bits before subtracting, so that no pair of 32-bit values can overflow. With a
    // target of 10, a count of 8 shows the 2, a count of 10 starts the award, and a count of 5
    // shows nothing yet.
    const int64_t left = static_cast<int64_t>(target) - count;
    if (left <= 0 && prize > 0) {
        // Set before the animation is loaded. The flag alone makes the reel award step aside, even
        // if the layout turns out to be missing.
        m_AwardEvent = true;
        setAniEvent(prize);
    } else if (left > 0 && left <= 3) {
        setEventCountDown(static_cast<int>(left));
    }
}

void CRoom_Holdem::setAniEvent(int64_t prize) {
    // The award is already on the table, for example when both the round start and a snapshot
    // report it. A second node would lie over the first.
    if (m_AwardNode) {
        return;
    }
    engine::LoadedLayout award = loadLayoutFile(kAniEventFile);
    if (!award.root) {
        return;
    }
    m_AwardNode = award.root;
    m_AwardNode->setPosition({640, 500});
    m_LayoutRoot->addChild(m_AwardNode);
    if (award.timeline) {
        m_AwardNode->runAction(award.timeline);
        // The animation itself says when its prize may move off, through a named frame event. The
        // callback is set before playback starts, so the event cannot pass unheard.
        award.timeline->setFrameEventCallback([this](const std::string& key) {
            if (key == "ani_event") {
                Call_AniEnd_Event();
            }
        });
        award.timeline->gotoFrameAndPlay(0, false);
    }
    if (std::shared_ptr<engine::Node> row = prizeRow(prize)) {
        row->setPosition({0, -40});
        // As a child of the award node the prize row moves along with it, and its position is
        // relative to that node.
        m_AwardNode->addChild(row);
    }
}

// The spot just above the reel game's coin, where setupReelGame also puts the event money. It is
// converted through world space because the award node hangs on the layout root and the coin in
// the reel game's node.
engine::Vec2 CRoom_Holdem::eventMoneyPlace() const {
    const engine::Vec2 local = m_AwardCoinHome + engine::Vec2{0, 40};
    return m_LayoutRoot->convertToNodeSpace(m_ReelGameEvent->convertToWorldSpace(local));
}

void CRoom_Holdem::Call_AniEnd_Event() {
    // resetExtras may have dropped the node already, and then there is nothing left to move.
    if (!m_AwardNode) {
        return;
    }
    if (auto row = m_AwardNode->getChildByName("Node_PrizeMoney")) {
        row->setVisible(false);
    }
    m_AwardNode->runAction(engine::MoveTo::create(0.3f, eventMoneyPlace()));
}

// ---- the reel game ------------------------------------------------------------------------------

bool CRoom_Holdem::setupReelGame() {
    m_HasReelGame = g_GameMain != nullptr && g_GameMain->m_EditionId != 0;
    m_ReelGameEvent->setVisible(m_HasReelGame);
    if (!m_HasReelGame) {
        return true;
    }
    std::shared_ptr<engine::Node> window = m_ReelGameEvent->getChildByName("bg_reelgame");
    m_AwardText = m_ReelGameEvent->findAs<engine::ui::ImageView>("reelGameAwardText");
    m_AwardCoin = m_ReelGameEvent->findAs<engine::ui::ImageView>("reelGameAwardCoin");
    if (!window || !m_AwardText || !m_AwardCoin) {
        engine::log("CRoom_Holdem: the reel game's widgets are missing");
        m_HasReelGame = false;
        m_ReelGameEvent->setVisible(false);
        return true;
    }
    // The frame of the reel strip at which each symbol stands still, indexed by symbol: 0, 1 and 2
    // stop at frames 0, 5 and 10.
    m_SymbolStart = {0, 5, 10};
    // The window picture serves as the stencil, so the long reel strips show only where they pass
    // behind it.
    auto clip = engine::ClippingNode::create(window);
    m_ReelGameEvent->addChild(clip);
    const engine::Vec2 at = window->getPosition();
    for (size_t i = 0; i < m_ReelAnimations.size(); ++i) {
        engine::LoadedLayout icon = loadLayoutFile(kReelIconFile);
        // A reel that fails to load leaves its entry null, which is why the code that starts,
        // stops or pauses reels tests each one.
        if (!icon.root || !icon.timeline) {
            continue;
        }
        // The three reels stand 37 apart around the window's middle: for a window at x 100 they
        // are at 63, 100 and 137.
        icon.root->setPosition({at.x - 37 + 37 * static_cast<float>(i), at.y});
        clip->addChild(icon.root);
        icon.root->runAction(icon.timeline);
        icon.timeline->gotoFrameAndPause(0);
        m_ReelAnimations[i] = icon.timeline;
    }
    m_AwardText->setVisible(false);
    m_AwardCoin->setVisible(false);
    // The places from the layout are kept because an award shifts the text and coin, and the
    // flight to a winner moves them again.
    m_AwardTextHome = m_AwardText->getPosition();
    m_AwardCoinHome = m_AwardCoin->getPosition();
    engine::LoadedLayout machine = loadLayoutFile(kSlotMachineFile);
    if (machine.root) {
        machine.root->setPosition(at + engine::Vec2{6, 5});
        m_ReelGameEvent->addChild(machine.root);
        if (machine.timeline) {
            machine.root->runAction(machine.timeline);
            machine.timeline->gotoFrameAndPause(0);
            m_SlotMachineAnimation = machine.timeline;
        }
    }
    engine::LoadedLayout money = loadLayoutFile(kEventMoneyFile);
    if (money.root) {
        m_EventMoney = money.root;
        m_EventMoney->setPosition(m_AwardCoinHome + engine::Vec2{0, 40});
        m_EventMoney->setVisible(false);
        m_ReelGameEvent->addChild(m_EventMoney);
        if (money.timeline) {
            m_EventMoney->runAction(money.timeline);
            money.timeline->gotoFrameAndPause(0);
            m_EventMoneyAnimation = money.timeline;
        }
    }
    return true;
}

// Stores the outcome before anything turns, because setReelGameInfo may stop the reels and show
// the award within this same call.
void CRoom_Holdem::On_ReelEventMessage(CPacket& packet) {
    if (!m_HasReelGame) {
        return;
    }
    const std::optional<HoldemReelEvent> reel = HoldemReelEvent::read(packet);
    if (!reel) {
        return;
    }
    m_ReelGame = true;
    m_AwardLevel = reel->awardLevel;
    m_ReelSymbols = {reel->symbol1, reel->symbol2, reel->symbol3};
    startReelGameEvent();
    setReelGameInfo();
}

void CRoom_Holdem::startReelGameEvent() {
    // The machine's own animation plays once, while the reels below loop until they are stopped.
    if (m_SlotMachineAnimation) {
        m_SlotMachineAnimation->gotoFrameAndPlay(0, false);
    }
    for (const auto& reel : m_ReelAnimations) {
        if (!reel) {
            continue;
        }
        // Each reel spins the whole strip, from a symbol of its own, so they do not turn alike.
        reel->gotoFrameAndPlay(0, reel->getDuration(), true);
        // Moves the reel on by the time that brings it to the chosen symbol's frame: frame 5 at 10
        // frames per second is a step of 0.5 seconds.
        const int from = m_SymbolStart[m_ReelRandom() % m_SymbolStart.size()];
        reel->step(static_cast<float>(from) / reel->getFps());
    }
    // The sound loops, so an earlier one must be stopped while its id is still known; once
    // overwritten, it could no longer be reached.
    if (m_ReelSound != 0) {
        engine::Audio::instance().stopEffect(m_ReelSound);
    }
    // An id of 0 means that no reel sound is playing, and the other methods test for it before
    // they pause or stop one.
    m_ReelSound = g_GameMain != nullptr && g_GameMain->m_EffectOff != 1
                      ? engine::Audio::instance().playEffect("Sound/slotsound.wav", true)
                      : 0;
}

void CRoom_Holdem::setReelGameInfo() {
    // Goes on only when the local seat is not in the round and community cards already lie on the
    // table. The reels are then stopped and the award shown at once.
    if (isInRound(localSeat()) || m_Community.empty()) {
        return;  // the reels stop as the flop is dealt
    }
    for (size_t i = 0; i < m_ReelAnimations.size(); ++i) {
        stopReel(static_cast<int>(i));
    }
    showReelGameAward();
}

void CRoom_Holdem::stopReel(int reel) {
    // Does nothing without a reel message this round, since the stored symbols would be just the
    // reset values, nor for a reel that was not loaded.
    if (!m_ReelGame || reel < 0 || reel >= static_cast<int>(m_ReelAnimations.size()) ||
        !m_ReelAnimations[static_cast<size_t>(reel)]) {
        return;
    }
    // The message's symbols were bounded to 0..2 when it was read.
    const int32_t symbol = m_ReelSymbols[static_cast<size_t>(reel)];
    m_ReelAnimations[static_cast<size_t>(reel)]->gotoFrameAndPause(
        m_SymbolStart[static_cast<size_t>(symbol) % m_SymbolStart.size()]);
}

void CRoom_Holdem::showReelGameAward() {
    if (!m_ReelGame) {
        return;
    }
    // The sound is paused and its id kept, so resetExtras can still stop it for good.
    if (g_GameMain != nullptr && m_ReelSound != 0) {
        g_GameMain->pauseEffect(m_ReelSound);
    }
    // No award level means a lost game: it gets its sound, and neither the text nor the money
    // appears.
    if (m_AwardLevel <= 0) {
        playSound("Sound/slotlose.wav");
        return;
    }
    playSound("Sound/slotwin.wav");
    // Both prizes want the place above the coin. With an award event running, text, coin and event
    // money all move 110 to the right.
    const float shift = m_AwardEvent ? kAwardShift : 0.0f;
    m_AwardText->setPosition(m_AwardTextHome + engine::Vec2{shift, 0});
    m_AwardText->setVisible(true);
    const int64_t stake = g_GameMain != nullptr ? g_GameMain->m_Room.stakeMoney : 0;
    if (const char* picture = reelAwardPicture(getBetMoneyIndex_Holdem(stake), m_AwardLevel)) {
        m_AwardText->loadTexture(picture, engine::ui::TextureResType::LOCAL);
    }
    // The coin is placed but not shown here; it becomes visible when it flies to a winner.
    m_AwardCoin->setPosition(m_AwardCoinHome + engine::Vec2{shift, 0});
    if (m_EventMoney) {
        m_EventMoney->setPosition(m_AwardCoinHome + engine::Vec2{shift, 40});
        m_EventMoney->setVisible(true);
        if (m_EventMoneyAnimation) {
            m_EventMoneyAnimation->gotoFrameAndPlay(0, false);
        }
    }
    playSound("Sound/coin_drop_c.wav");
}

// ---- the extras at the result -------------------------------------------------------------------

// The award event's prize and the reel game's coin fly to one winner; `handled` is the number
// of winners before this one.
void CRoom_Holdem::flyExtrasToWinner(int seat, int handled) {
    // Given in the layout root's coordinates, which suit the award node directly; the coin needs
    // the converted place further down.
    const engine::Vec2 target = seatPlace(seat);
    if (m_AwardEvent && m_AwardNode) {
        if (auto row = m_AwardNode->getChildByName("Node_PrizeMoney")) {
            row->setVisible(false);
        }
        // The first winner gets the award node itself, later winners a copy of its picture
        // starting from where the node stands. All of them remove themselves on arrival.
        if (handled == 0) {
            m_AwardNode->runAction(
                engine::Sequence::create({engine::MoveTo::create(kFlyToWinnerSeconds, target),
                                          engine::RemoveSelf::create()}));
        } else {
            auto copy =
                engine::ui::ImageView::create(kAwardCopyFrame, engine::ui::TextureResType::PLIST);
            copy->setPosition(m_AwardNode->getPosition());
            m_LayoutRoot->addChild(copy);
            copy->runAction(
                engine::Sequence::create({engine::MoveTo::create(kFlyToWinnerSeconds, target),
                                          engine::RemoveSelf::create()}));
        }
    }
    // The reel award flies only when the reels ran this round and won something.
    if (!m_ReelGame || m_AwardLevel <= 0) {
        return;
    }
    if (m_EventMoney) {
        m_EventMoney->setVisible(false);
    }
    const engine::Vec2 there =
        m_ReelGameEvent->convertToNodeSpace(m_LayoutRoot->convertToWorldSpace(target));
    // The coin belongs to the layout and is needed again next round, so it is hidden on arrival.
    // The copies for further winners are removed instead.
    if (handled == 0) {
        m_AwardCoin->stopAllActions();
        m_AwardCoin->setPosition(m_AwardCoinHome);
        m_AwardCoin->setVisible(true);
        m_AwardCoin->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kFlyToWinnerSeconds, there), engine::Hide::create()}));
    } else {
        std::shared_ptr<engine::Node> copy = m_AwardCoin->clone();
        // By now the original is set to fly to the first winner, so the copy is given a fresh
        // start: no actions, the home position, and visible.
        copy->stopAllActions();
        copy->setPosition(m_AwardCoinHome);
        copy->setVisible(true);
        m_ReelGameEvent->addChild(copy);
        copy->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kFlyToWinnerSeconds, there), engine::RemoveSelf::create()}));
    }
    // With a single winner the text flies along and keeps its distance from the coin: if it stands
    // 30 above the coin at home, it ends 30 above the coin's target. With several winners it
    // cannot follow them all and is hidden.
    if (m_ResultCount == 1) {
        m_AwardText->runAction(engine::Sequence::create(
            {engine::MoveTo::create(kFlyToWinnerSeconds,
                                    there + (m_AwardTextHome - m_AwardCoinHome)),
             engine::Hide::create()}));
    } else {
        m_AwardText->setVisible(false);
    }
}

// Puts the extras back for the next round. The award event and the jackpot banners are handled
// before the reel game is checked, as a table without reels can have them too.
void CRoom_Holdem::resetExtras() {
    m_AwardEvent = false;
    m_ReelGame = false;
    m_AwardLevel = 0;
    m_ReelSymbols = {0, 0, 0};
    if (m_AwardNode) {
        m_AwardNode->removeFromParent();
        // Dropping the pointer matters as much as removing the node, because setAniEvent refuses
        // to load an award while it is set.
        m_AwardNode.reset();
    }
    for (int seat = 0; seat < kSeats; ++seat) {
        if (const _T_ROOM_USER_INFO* record = seatRecord(seat);
            record && record->jackpotAnimation) {
            record->jackpotAnimation->pause();
        }
    }
    // The award text and coin may be null on a table without the reel game, so nothing below may
    // run there.
    if (!m_HasReelGame) {
        return;
    }
    for (const auto& reel : m_ReelAnimations) {
        if (reel) {
            reel->pause();
        }
    }
    // A round that ends before the flop leaves no reel turning and no reel sound.
    if (m_ReelSound != 0) {
        engine::Audio::instance().stopEffect(m_ReelSound);
        m_ReelSound = 0;
    }
    // A flight cut off by the reset must not carry on into the next round, where its final hide
    // would take away the new award. The next award sets both positions afresh.
    m_AwardText->stopAllActions();
    m_AwardText->setVisible(false);
    m_AwardCoin->stopAllActions();
    m_AwardCoin->setVisible(false);
    if (m_EventMoney) {
        m_EventMoney->setVisible(false);
        // Takes back the sideways shift an award event may have given it.
        m_EventMoney->setPosition(m_AwardCoinHome + engine::Vec2{0, 40});
    }
}
