/*
 * Builds the Big Two table once and then shows each stage of a round on it. Binding attaches the
 * layout, maps seats to screen positions, creates the card images and loads the result animations;
 * entering the table then clears the board. A round marks its seats, passes the turn, clears the
 * table between tricks and uncovers the remaining hands. Card codes and card images are kept in
 * separate lists per seat, with a hand's two lists paired by index. The images belong to a fixed
 * pool, so clearing those lists destroys no image.
 */
#include "tables/bigtwo/room_bigtwo.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "app/game_main.h"
#include "app/text/str_conv.h"
#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/render/sprite_frame_cache.h"
#include "net/packet.h"
#include "rules/card.h"
#include "rules/money_text.h"
#include "rules/poker_voice.h"
#include "tables/bigtwo/bigtwo_sound.h"
#include "ui/chat_lines.h"
#include "ui/layout_file.h"
#include "ui/popup_ids.h"

namespace {

// The loading screen adds these sheets; a table opened without it (tests, a direct launch)
// adds them itself.
constexpr const char* kCardSheet = "Room/Card_BigTwo/Card_BigTwo.plist";
constexpr const char* kResultSheet = "Room/BigTwo/Ani_Win/Plist_ResultEffect.plist";
constexpr const char* kAvatarSheet = "Common/Avatar2/Plist_Avatar2.plist";

constexpr engine::Size kCardSize{80, 110};
// The other players' cards are drawn smaller: the player's own row needs the room.
constexpr float kOtherCardScale = 0.6f;

// Per screen position (0 bottom, 1 left, 2 top, 3 right), in the 1280 x 720 design space.
struct SeatGeometry {
    CardArea hand;
    CardArea down;
    engine::Vec2 bossMark;
    float rotation;
};
// Indexed by screen position, not by seat, so look a seat up through screenPosition_ first. The
// two side hands run in opposite directions along y, which cardRowPosition handles through the
// sign of its step.
constexpr SeatGeometry kGeometry[CRoom_BigTwo::kSeats] = {
    {{{172, 108}, {1132, 108}}, {{479, 264}, {799, 264}}, {171, 190}, 0},
    {{{52, 416}, {52, 263}}, {{190, 416}, {190, 260}}, {32, 628}, 90},
    {{{444, 654}, {600, 654}}, {{561, 530}, {717, 530}}, {951, 682}, 0},
    {{{1228, 263}, {1228, 418}}, {{1090, 265}, {1090, 421}}, {1250, 628}, 270},
};

// The accessors return references, so an invalid seat needs empty lists that outlive the call.
const std::vector<int> kNoCards;
const std::vector<std::shared_ptr<engine::ui::ImageView>> kNoViews;

}  // namespace

CRoom_BigTwo::CRoom_BigTwo() : CTableScene({kSeats, true, true}) {
    Make_PokerID_List();
}

// ---- building the table ---------------------------------------------------------------------

int CRoom_BigTwo::localSeat() const {
    // Without a main controller, or with a seat number outside the table, seat 0 stands in, so the
    // result can index the per-seat arrays directly.
    const int seat = g_GameMain != nullptr ? g_GameMain->m_Room.seatNumber : 0;
    return isSeat(seat) ? seat : 0;
}

bool CRoom_BigTwo::bindWidgets() {
    for (const char* sheet : {kCardSheet, kResultSheet, kAvatarSheet}) {
        if (!engine::SpriteFrameCache::instance().isSpriteFramesWithFileLoaded(sheet)) {
            engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
        }
    }
    // This fills the widget members used from here on, so it has to come before the seats, the
    // boss marker and the cards.
    if (!attachBoundLayout(*this, *this, kLayout).root) {
        return false;
    }
    // Layout panel k shows seat (local + k) mod 4.
    for (int k = 0; k < kSeats; ++k) {
        const std::string name = "player_" + std::to_string(k);
        if (!bindSeat(k, m_Players->getChildByName(name), m_Income->getChildByName(name))) {
            return false;
        }
    }
    // The places are listed by seat, and screenPosition_ is only filled by the bindSeat loop
    // above. With local seat 2, seat 0 sits at position 2 and gets the mark at (951, 682).
    std::vector<engine::Vec2> bossPlaces(kSeats);
    for (int seat = 0; seat < kSeats; ++seat) {
        bossPlaces[seat] = kGeometry[screenPosition_[seat]].bossMark;
    }
    setBossMarker(m_BossMark, bossPlaces);
    setExitButton(m_Exit);
    m_SortSlider->addEventListener(
        [this](engine::Node*, engine::ui::Slider::EventType type) { On_SliderEvent(type); });
    return makeCardPool() && loadResultAnimations();
}

bool CRoom_BigTwo::bindSeat(int position, const std::shared_ptr<engine::Node>& panel,
                            const std::shared_ptr<engine::Node>& incomePanel) {
    // With local seat 2, position 3 belongs to seat (2 + 3) % 4 = 1. The mapping is stored below,
    // and later lookups use that stored value.
    const int seat = (localSeat() + position) % kSeats;
    if (!panel || !incomePanel || !setSeatPanel(seat, panel)) {
        return false;
    }
    // Both sets are bound into locals and moved to the members only when complete, so a failed
    // bind leaves seatWidgets_ and incomeWidgets_ as they were.
    BigTwoSeatWidgets widgets;
    BigTwoIncomeWidgets income;
    if (!BigTwoSeatWidgets::kLayout.bind(widgets, *panel) ||
        !BigTwoIncomeWidgets::kLayout.bind(income, *incomePanel)) {
        engine::log("CRoom_BigTwo: seat panel %d is incomplete", position);
        return false;
    }
    widgets.root = panel;
    income.root = incomePanel;
    // The seat's turn bar fills its "bg_timer" from the left.
    auto timer = engine::ProgressTimer::create(position == 0 ? "Room/BigTwo/my_timer_01.png"
                                                             : "Room/BigTwo/you_timer_01.png");
    timer->setName("timer");
    timer->setType(engine::ProgressTimer::Type::BAR);
    timer->setAnchorPoint({0, 0});
    timer->setContentSize(widgets.m_BgTimer->getContentSize());
    timer->setPercentage(100);
    timer->setMidpoint({0, 0});
    // Only the width follows the percentage; the bar keeps its full height.
    timer->setBarChangeRate({1, 0});
    // The node is attached before the pointer is moved into the widgets, since timer is empty
    // after the move.
    widgets.m_BgTimer->addChild(timer);
    widgets.m_Timer = std::move(timer);
    seatWidgets_[seat] = std::move(widgets);
    incomeWidgets_[seat] = std::move(income);
    screenPosition_[seat] = position;
    handArea_[seat] = kGeometry[position].hand;
    downArea_[seat] = kGeometry[position].down;
    // The other seats' panels start hidden, and On_StartRound leaves out a seat whose panel is
    // still hidden.
    if (position != 0) {
        panel->setVisible(false);
    }
    return true;
}

// Creates thirteen images for each of the four seats, 52 in all, which are reused from round to
// round. Only the local seat's cards react to touch and carry a "sel_cover", so code that handles
// any seat's card must allow for that child being absent.
bool CRoom_BigTwo::makeCardPool() {
    for (int seat = 0; seat < kSeats; ++seat) {
        const bool mine = isLocalSeat(seat);
        for (int i = 0; i < kHandSize; ++i) {
            auto card = engine::ui::ImageView::create();
            SetCardNumber(*card, kNoCard);
            // The name is unique only within a seat, which is enough because On_TouchEvent_Card
            // searches just the local hand.
            card->setName("card_" + std::to_string(i));
            card->setContentSize(kCardSize);
            card->setScale(mine ? 1.0f : kOtherCardScale);
            if (mine) {
                card->setTouchEnabled(true);
                card->addTouchEventListener(
                    [this](engine::Node* widget, engine::ui::TouchEventType type) {
                        // Only a touch that ends on the card counts, so one touch toggles the
                        // selection once.
                        if (type == engine::ui::TouchEventType::ENDED && widget != nullptr) {
                            On_TouchEvent_Card(*widget);
                        }
                    });
                auto selCover = engine::ui::ImageView::create("Room/BigTwo/card_01.png");
                selCover->setName("sel_cover");
                selCover->setAnchorPoint({0, 0});
                selCover->setContentSize(kCardSize);
                selCover->setVisible(false);
                card->addChild(selCover);
            }
            auto darkCover = engine::ui::ImageView::create("Room/BigTwo/card_02.png");
            darkCover->setName("dark_cover");
            darkCover->setAnchorPoint({0, 0});
            darkCover->setContentSize(kCardSize);
            darkCover->setVisible(false);
            card->addChild(darkCover);
            m_CardsPanel->addChild(card);
            cardPool_[seat][i] = std::move(card);
        }
    }
    return true;
}

bool CRoom_BigTwo::loadResultAnimations() {
    // The node and timeline fields are references to the room's members, so filling them in the
    // loop below sets the members themselves.
    struct Animation {
        const char* file;
        std::shared_ptr<engine::Node>& holder;
        std::shared_ptr<engine::Node>& node;
        std::shared_ptr<engine::Timeline>& timeline;
    };
    const Animation animations[] = {
        {"Room/BigTwo/Ani_Win/Node_WinEffect.csb", m_WinEffectHolder, winEffectNode_,
         winEffectTimeline_},
        {"Room/BigTwo/Ani_Win/Node_AniWin.csb", m_AniResult, aniWinNode_, aniWinTimeline_},
        {"Room/BigTwo/Ani_Win/Node_AniLose.csb", m_AniResult, aniLoseNode_, aniLoseTimeline_},
    };
    for (const Animation& a : animations) {
        engine::LoadedLayout loaded = loadLayoutFile(a.file);
        if (!loaded.root || !loaded.timeline) {
            engine::log("CRoom_BigTwo: no animation in %s", a.file);
            return false;
        }
        a.holder->addChild(loaded.root);
        // The timeline advances only while it runs as an action on its root; playing a range later
        // relies on this.
        loaded.root->runAction(loaded.timeline);
        a.node = loaded.root;
        a.timeline = loaded.timeline;
    }
    // The ranges are checked at load time because the end callbacks below and the result code play
    // them by name.
    for (const char* range : {"win_1", "win_2"}) {
        if (!aniWinTimeline_->hasRange(range)) {
            engine::log("CRoom_BigTwo: the win animation has no range %s", range);
            return false;
        }
    }
    for (const char* range : {"lose_1", "lose_2"}) {
        if (!aniLoseTimeline_->hasRange(range)) {
            engine::log("CRoom_BigTwo: the lose animation has no range %s", range);
            return false;
        }
    }
    m_AniResult->setPosition({640, 360});
    aniWinNode_->setVisible(false);
    aniLoseNode_->setVisible(false);
    // The opening range plays once and its end starts the looping one. The callback is tied to
    // "win_1", so the end of each "win_2" loop does not restart it; the lose animation works the
    // same way.
    aniWinTimeline_->setAnimationEndCallback("win_1", [this] { call_AniWin(); });
    aniLoseTimeline_->setAnimationEndCallback("lose_1", [this] { call_AniLose(); });
    return true;
}

void CRoom_BigTwo::onEnterTable() {
    if (g_GameMain != nullptr) {
        // The cast gives null both when there is no chat box and when the popup is of another
        // type, and clearing is then skipped.
        if (auto* chat = dynamic_cast<CChatLines*>(g_GameMain->GetUI_Ptr(popup::kChatBox).get())) {
            chat->clearChat();
        }
        if (m_Title) {
            // The table's number, its title and its stake, as the lobby listed them.
            const CurrentRoom& room = g_GameMain->m_Room;
            m_Title->setString("BIG TWO  No." + std::to_string(room.number) + "  " +
                               StrConv::a2u(room.title) + "  STAKE " +
                               toChipString(room.stakeMoney, false));
        }
        const _MY_INFOMATION& me = g_GameMain->My_Infomation;
        if (me.avatarKind == 0) {
            g_GameMain->SetAvatarImage(seatPanel(localSeat())->m_Avatar.get(), me.avatarIndex);
        }
    }
    // This needs the bound widgets, the card pool and the loaded timelines, so it cannot run
    // before bindWidgets has succeeded. Input is enabled only after the board is clear.
    Reset_Board();
    if (g_GameMain != nullptr) {
        g_GameMain->SetInputEnable(true);
    }
    engine::log("CRoom_BigTwo::init true");
}

void CRoom_BigTwo::On_ChatBox() {
    openChatBox();
}

// ---- what the table shows -------------------------------------------------------------------

const std::vector<int>& CRoom_BigTwo::handCards(int seat) const {
    return isSeat(seat) ? handCards_[seat] : kNoCards;
}

const std::vector<int>& CRoom_BigTwo::downCards(int seat) const {
    return isSeat(seat) ? downCards_[seat] : kNoCards;
}

const std::vector<std::shared_ptr<engine::ui::ImageView>>& CRoom_BigTwo::handViews(int seat) const {
    return isSeat(seat) ? handViews_[seat] : kNoViews;
}

const std::vector<std::shared_ptr<engine::ui::ImageView>>& CRoom_BigTwo::downViews(int seat) const {
    return isSeat(seat) ? downViews_[seat] : kNoViews;
}

const BigTwoSeatWidgets* CRoom_BigTwo::bigTwoSeat(int seat) const {
    return isSeat(seat) ? &seatWidgets_[seat] : nullptr;
}

const BigTwoIncomeWidgets* CRoom_BigTwo::incomePanel(int seat) const {
    return isSeat(seat) ? &incomeWidgets_[seat] : nullptr;
}

std::shared_ptr<engine::ui::ImageView> CRoom_BigTwo::poolCard(int seat, int index) const {
    if (!isSeat(seat) || index < 0 || index >= kHandSize) {
        return nullptr;
    }
    return cardPool_[seat][index];
}

int CRoom_BigTwo::screenPosition(int seat) const {
    return isSeat(seat) ? screenPosition_[seat] : -1;
}

engine::Vec2 CRoom_BigTwo::getCardHandPos(int slot, int index) const {
    if (!isSeat(slot)) {
        return deckPos_;
    }
    // The row is spread over the present hand size, so adding or removing one card moves the
    // places of the others. Update handCards_ before asking for positions.
    return cardRowPosition(handArea_[slot], static_cast<int>(handCards_[slot].size()), index,
                           maxCardGap_);
}

engine::Vec2 CRoom_BigTwo::getCardDownPos(int slot, int index) const {
    if (!isSeat(slot)) {
        return deckPos_;
    }
    // As with the hand, the complete play must be in downCards_ first, or its cards would be
    // centred for a smaller count.
    return cardRowPosition(downArea_[slot], static_cast<int>(downCards_[slot].size()), index,
                           maxCardGap_);
}

int CRoom_BigTwo::getLeftCardCount(int slot) const {
    return isSeat(slot) ? static_cast<int>(handCards_[slot].size()) : 0;
}

int CRoom_BigTwo::GetCardImageIndex(int code) {
    // The picture files count from 1, so picture index 0 loads s_01.png.
    return getCardPictureIndex(code) + 1;
}

void CRoom_BigTwo::SetCardNumber(engine::ui::ImageView& image, int code) {
    // The fixed text takes 23 characters and an int at most 11, so 40 bytes hold the longest name
    // with its terminator.
    char name[40];
    std::snprintf(name, sizeof name, "Room/Card_BigTwo/s_%02d.png", GetCardImageIndex(code));
    // The name is looked up as a frame of a loaded sheet, not as a file on disk, so the card sheet
    // must be loaded before the first card is made.
    image.loadTexture(name, engine::ui::TextureResType::PLIST);
}

void CRoom_BigTwo::showFace(engine::ui::ImageView& image, int code) const {
    SetCardNumber(image, code);
}

float CRoom_BigTwo::seatRotation(int seat) const {
    return isSeat(seat) ? kGeometry[screenPosition_[seat]].rotation : 0;
}

void CRoom_BigTwo::placeCard(engine::ui::ImageView& image, int seat, engine::Vec2 at, int code) {
    // A move still running would carry the image away from the place set below.
    image.stopAllActions();
    image.setVisible(true);
    image.setPosition(at);
    image.setRotation(seatRotation(seat));
    // With kNoCard the image keeps the face it already shows, which after Reset_Board is the one
    // for kNoCard.
    if (code != kNoCard) {
        showFace(image, code);
    }
}

void CRoom_BigTwo::sendToDeck(engine::ui::ImageView& image) {
    // The card only travels to the deck. It stays visible there, with its tint and covers
    // unchanged, until Reset_Board restores it.
    image.stopAllActions();
    image.runAction(engine::MoveTo::create(kBigTwoDealStep, deckPos_));
}

void CRoom_BigTwo::send(CPacket packet) const {
    // Without a main controller the packet is dropped and the caller is not told.
    if (g_GameMain != nullptr) {
        g_GameMain->SendPacket(packet);
    }
}

void CRoom_BigTwo::playSeatVoice(int seat, int column) {
    const _T_ROOM_USER_INFO* record = seatRecord(seat);
    if (record != nullptr) {
        bigtwo_sound::play(GetPokerVoiceID(record->voice, column));
    }
}

// ---- round flow -----------------------------------------------------------------------------

void CRoom_BigTwo::hideSeatSigns(int seat) {
    // The seat is used as an index unchecked, so callers must pass a valid one.
    BigTwoSeatWidgets& w = seatWidgets_[seat];
    if (w.m_BgIncome) {
        w.m_BgIncome->setVisible(false);
    }
    w.m_Turn->stopAllActions();
    w.m_Turn->setVisible(false);
    w.m_BgTimer->setVisible(false);
    w.m_Timer->stopAllActions();
    w.m_Count->setVisible(false);
    w.m_SignPass->setVisible(false);
    // The cover goes back on here and comes off in On_StartRound for seats that take part.
    w.m_Cover->setVisible(true);
    incomeWidgets_[seat].m_WinMoney->setVisible(false);
    incomeWidgets_[seat].m_LoseMoney->setVisible(false);
}

// Returns the table to its state before a deal. The lists of codes and images are emptied, while
// the images stay in cardPool_ and are restored one by one: unrotated, untinted, uncovered and
// hidden at the deck.
void CRoom_BigTwo::Reset_Board() {
    turnSlot_ = -1;
    lastDownSlot_ = -1;
    eventRound_ = sortedByNumber_ = sortedByPattern_ = false;
    localWon_ = false;
    results_.clear();
    table_ = BigTwoTable{};
    selectedCards_.clear();
    for (int seat = 0; seat < kSeats; ++seat) {
        setInRound(seat, false);
        handCards_[seat].clear();
        downCards_[seat].clear();
        handViews_[seat].clear();
        downViews_[seat].clear();
        hideSeatSigns(seat);
        for (const auto& card : cardPool_[seat]) {
            // Stopping comes first; otherwise a pending move or face change could undo the values
            // set below.
            card->stopAllActions();
            card->setRotation(0);
            card->setColor({255, 255, 255});
            card->setPosition(deckPos_);
            card->setVisible(false);
            showFace(*card, kNoCard);
            // Cards take no taps until SetTurnSlot enables the local hand.
            card->setEnabled(false);
            for (const char* cover : {"sel_cover", "dark_cover"}) {
                if (auto child = card->getChildByName(cover)) {
                    child->setVisible(false);
                }
            }
        }
    }
    resetMyTurn();
    m_SortSlider->setVisible(false);
    m_BgJokbo->setVisible(false);
    // Hiding the nodes would not stop their timelines, and the win effect loops without end, so
    // they are paused as well.
    for (const auto& timeline : {winEffectTimeline_, aniWinTimeline_, aniLoseTimeline_}) {
        timeline->pause();
    }
    m_WinEffectHolder->setVisible(false);
    aniWinNode_->setVisible(false);
    aniLoseNode_->setVisible(false);
}

void CRoom_BigTwo::On_StartRound() {
    for (int seat = 0; seat < kSeats; ++seat) {
        const BigTwoSeatWidgets& w = seatWidgets_[seat];
        if (w.root->isVisible() && isInRound(seat)) {
            w.m_Cover->setVisible(false);
            w.m_Count->setString(std::to_string(kHandSize));
            w.m_Count->setVisible(true);
        }
    }
}

// Hands the turn to a seat, or to none when the slot is invalid: the buttons then disappear, the
// previous timer stops and no new one starts. Calling it again for the same seat restarts the
// timer with the new time.
void CRoom_BigTwo::SetTurnSlot(int slot, float seconds) {
    const int previous = turnSlot_;
    turnSlot_ = slot;
    turnTime_ = seconds;
    const int mine = localSeat();
    if (slot == mine) {
        bigtwo_sound::play(bigtwo_sound::kMyTurn);
        seatWidgets_[mine].m_SignPass->setVisible(false);
        m_PlayButton->setVisible(true);
        m_PassButton->setVisible(true);
        // Only the local turn enables the cards, and nothing here disables them afterwards, so the
        // player can go on choosing cards during the other seats' turns.
        for (const auto& image : handViews_[mine]) {
            image->setEnabled(true);
        }
    } else {
        resetMyTurn();
    }
    if (previous != slot) {
        stopTurnTimer(previous);
    }
    if (!isSeat(slot)) {
        return;
    }
    // The seat's previous play leaves the table; its images stay listed until the trick ends.
    downCards_[slot].clear();
    // The share of a full turn that is left sets the starting level, so a turn resumed halfway
    // starts at 50.
    startTurnTimer(slot, seconds, seconds / kTurnSeconds * 100);
    // A seat that plays twice in a trick adds its new images behind these, so downViews_ can be
    // longer than downCards_; do not pair the two by index.
    for (const auto& image : downViews_[slot]) {
        sendToDeck(*image);
    }
}

void CRoom_BigTwo::startTurnTimer(int slot, float seconds, float startPercent) {
    if (!isSeat(slot)) {
        return;
    }
    const BigTwoSeatWidgets& w = seatWidgets_[slot];
    w.m_Turn->stopAllActions();
    w.m_Turn->setVisible(true);
    // The sign blinks twice: hidden at once, shown at 0.2 seconds, hidden at 0.4 and shown from
    // 0.6 on.
    w.m_Turn->runAction(engine::Sequence::create(
        {engine::Hide::create(), engine::DelayTime::create(0.2f), engine::Show::create(),
         engine::DelayTime::create(0.2f), engine::Hide::create(), engine::DelayTime::create(0.2f),
         engine::Show::create()}));
    w.m_BgTimer->setVisible(true);
    w.m_Timer->stopAllActions();
    // A time longer than a full turn starts at 100, and a negative one starts at 0 with no
    // duration.
    w.m_Timer->setPercentage(std::clamp(startPercent, 0.0f, 100.0f));
    // The bar empties over the remaining seconds, so a resumed turn drains at the same speed as a
    // full one.
    w.m_Timer->runAction(engine::ProgressTo::create(std::max(seconds, 0.0f), 0));
}

void CRoom_BigTwo::stopTurnTimer(int slot) {
    if (!isSeat(slot)) {
        return;
    }
    const BigTwoSeatWidgets& w = seatWidgets_[slot];
    w.m_Turn->stopAllActions();
    w.m_Turn->setVisible(false);
    w.m_BgTimer->setVisible(false);
    w.m_Timer->stopAllActions();
    // A pass sign set by On_DownCard for the seat holding the turn therefore lasts until the turn
    // moves on.
    w.m_SignPass->setVisible(false);
}

// Opens a new trick. With table_ empty the next selection is no longer measured against the old
// play, and with lastDownSlot_ at -1 the next play dims nothing. bossSeat() must already give the
// new boss.
void CRoom_BigTwo::On_ChangeBoss() {
    SetBoss(bossSeat());
    lastDownSlot_ = -1;
    table_ = BigTwoTable{};
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!isInRound(seat)) {
            continue;
        }
        seatWidgets_[seat].m_SignPass->setVisible(false);
        downCards_[seat].clear();
        for (const auto& image : downViews_[seat]) {
            sendToDeck(*image);
        }
        // The images are still flying to the deck, but the pool owns them, so the list can be
        // emptied at once.
        downViews_[seat].clear();
    }
    m_BgJokbo->setVisible(false);
}

// Uncovers what the other seats still hold; the player's own cards already show their faces. The
// hands must contain the revealed codes by now, and one still held as kNoCard keeps its present
// face.
void CRoom_BigTwo::On_ShowDown() {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (!isInRound(seat) || isLocalSeat(seat)) {
            continue;
        }
        // The shorter length bounds the loop in case a seat has more codes than images, or fewer.
        const size_t n = std::min(handViews_[seat].size(), handCards_[seat].size());
        for (size_t i = 0; i < n; ++i) {
            const int code = handCards_[seat][i];
            const std::shared_ptr<engine::ui::ImageView> image = handViews_[seat][i];
            // The face change is added beside the image's running actions without stopping them,
            // so a row that is still closing up finishes its move.
            image->runAction(engine::CallFunc::create([this, image, code] {
                if (code != kNoCard) {
                    showFace(*image, code);
                }
            }));
        }
    }
    m_BgJokbo->setVisible(false);
}
