// The player's cards and every seat's plays: tapping a card raises it into the selection, the
// sort slider orders the hand by number or by pattern, "play" sends the selection when it beats
// the table (otherwise the toast "Invalid Hand." and the turn stays open), "pass" always goes.
// A play the server reports moves from the seat's hand to the table, dims the play it beat and
// names its combination.

#include <algorithm>

#include "engine/core/actions.h"
#include "host/host_calls.h"
#include "net/messages/bigtwo_messages.h"
#include "rules/card.h"
#include "rules/poker_voice.h"
#include "tables/bigtwo/bigtwo_sound.h"
#include "tables/bigtwo/room_bigtwo.h"

namespace {

// A play that was beaten is drawn dimmed under its dark cover.
constexpr engine::Color3B kBeatenTint{150, 150, 150};

bool contains(const std::vector<int>& codes, int code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// A missing child reads as not shown, so a card image without that cover counts as unselected.
bool isShown(const engine::Node& image, const char* child) {
    const auto node = image.getChildByName(child);
    return node && node->isVisible();
}

void showChild(const engine::Node& image, const char* child, bool on) {
    if (const auto node = image.getChildByName(child)) {
        node->setVisible(on);
    }
}

}  // namespace

// The position is worked out afresh from the seat's row, not from where the image lies, so raising
// a card twice lifts it only once. Callers stop the image's actions first, because a move still
// running would overwrite the position set here.
void CRoom_BigTwo::setRaised(engine::ui::ImageView& image, int seat, int index, bool raised) {
    showChild(image, "sel_cover", raised);
    engine::Vec2 at = getCardHandPos(seat, index);
    if (raised) {
        at.y += selectLift_;
    }
    image.setPosition(at);
}

// The tapped image is found by name in the current views, since its index shifts whenever cards to
// its left are played. handViews_ and handCards_ run in parallel, so the same index gives the card
// code. A widget that is no longer in the hand, or has no code beside it, is ignored.
void CRoom_BigTwo::On_TouchEvent_Card(const engine::Node& widget) {
    const int mine = localSeat();
    const auto& views = handViews_[mine];
    const auto it = std::find_if(views.begin(), views.end(), [&](const auto& image) {
        return image->getName() == widget.getName();
    });
    if (it == views.end()) {
        return;
    }
    const size_t index = static_cast<size_t>(it - views.begin());
    if (index >= handCards_[mine].size()) {
        return;
    }
    const int code = handCards_[mine][index];
    engine::ui::ImageView& image = **it;
    // The selection holds card codes, not images, so it survives a sort that puts the code under
    // another image.
    const auto selected = std::find(selectedCards_.begin(), selectedCards_.end(), code);
    const bool select = selected == selectedCards_.end();
    if (select) {
        selectedCards_.push_back(code);
        bigtwo_sound::play(bigtwo_sound::kSelect);
    } else {
        selectedCards_.erase(selected);
        bigtwo_sound::play(bigtwo_sound::kUnselect);
    }
    image.stopAllActions();
    setRaised(image, mine, static_cast<int>(index), select);
}

// A sort reorders the codes while the images keep their places, so the raised state has to follow
// the code. If a selected card moves from index 2 to index 5, image 2 is lowered and image 5
// raised. An image whose cover already agrees is left alone, along with any action it is running.
void CRoom_BigTwo::refreshHandFaces() {
    const int mine = localSeat();
    const size_t n = std::min(handViews_[mine].size(), handCards_[mine].size());
    for (size_t i = 0; i < n; ++i) {
        engine::ui::ImageView& image = *handViews_[mine][i];
        const int code = handCards_[mine][i];
        showFace(image, code);
        const bool selected = contains(selectedCards_, code);
        if (selected != isShown(image, "sel_cover")) {
            image.stopAllActions();
            setRaised(image, mine, static_cast<int>(i), selected);
        }
    }
}

void CRoom_BigTwo::On_SliderEvent(engine::ui::Slider::EventType type) {
    using Event = engine::ui::Slider::EventType;
    // Letting go springs the slider back to 50 and forgets the last sort, so the next drag can
    // sort again in either direction. The value 50 lies between the two thresholds, so setting it
    // starts no sort.
    if (type == Event::ON_SLIDEBALL_UP || type == Event::ON_SLIDEBALL_CANCEL) {
        sortedByNumber_ = sortedByPattern_ = false;
        m_SortSlider->setPercent(50);
        return;
    }
    if (type != Event::ON_PERCENTAGE_CHANGED) {
        return;
    }
    std::vector<int>& hand = handCards_[localSeat()];
    const int percent = m_SortSlider->getPercent();
    // The flags let one drag sort once per side, however many change events it raises. A value of
    // 44 sorts by number, 45 to 55 does nothing, and 56 sorts by pattern; crossing to the other
    // side in the same drag sorts again.
    if (percent <= 44 && !sortedByNumber_) {
        sortedByNumber_ = true;
        sortedByPattern_ = false;
        sortByNumber(hand);
    } else if (percent > 55 && !sortedByPattern_) {
        sortedByPattern_ = true;
        sortedByNumber_ = false;
        sortByPattern(hand);
    } else {
        return;
    }
    refreshHandFaces();
}

bool CRoom_BigTwo::canDownCard() const {
    // The leading :: reaches the free function; without it the name would find this member, which
    // takes no arguments.
    return ::canDownCard(selectedCards_, table_);
}

std::string CRoom_BigTwo::GetJokboText(int type, const std::vector<int>& ranks) {
    return bigTwoJokboText(type, ranks);
}

// Any button name other than "play" passes, and a pass is a request with no cards. Neither the
// hand nor the selection changes here: that waits for On_DownCard, so a play that is never
// reported leaves both as they were.
void CRoom_BigTwo::On_TouchEvent_Play(const std::string& buttonName) {
    const bool play = buttonName == "play";
    if (play && !canDownCard()) {
        makeToastByJNI("Invalid Hand.");
        return;
    }
    BigTwoDownCardRequest request;
    request.gameNumber = gameNumber_;
    request.seat = localSeat();
    if (play) {
        request.cards.assign(selectedCards_.begin(), selectedCards_.end());
    }
    send(request.packet());
    resetMyTurn();
}

void CRoom_BigTwo::resetMyTurn() {
    m_PlayButton->setVisible(false);
    m_PassButton->setVisible(false);
}

// downCards_[slot] must already hold the reported play while handCards_[slot] still holds those
// cards; an empty play is a pass. The selection loses only the codes that were played, so other
// cards the player has picked stay selected.
void CRoom_BigTwo::On_DownCard(int slot) {
    if (!isSeat(slot)) {
        return;
    }
    const bool mine = isLocalSeat(slot);
    const std::vector<int>& played = downCards_[slot];
    if (mine) {
        for (int code : played) {
            selectedCards_.erase(std::remove(selectedCards_.begin(), selectedCards_.end(), code),
                                 selectedCards_.end());
        }
    }
    BigTwoSeatWidgets& w = seatWidgets_[slot];
    w.m_BgTimer->setVisible(false);
    w.m_Timer->stopAllActions();

    std::vector<int>& hand = handCards_[slot];
    auto& views = handViews_[slot];
    for (size_t i = 0; i < played.size(); ++i) {
        const int code = played[i];
        // A card held as kNoCard matches any code. In a hand of thirteen unknown cards, each
        // played card therefore takes index 0, the next one having moved up after the erase.
        auto at = std::find_if(hand.begin(), hand.end(),
                               [code](int held) { return held == code || held == kNoCard; });
        const size_t index = static_cast<size_t>(at - hand.begin());
        if (at == hand.end() || index >= views.size()) {
            continue;  // the message handler checked the cards; nothing to move
        }
        // This is a copy of the pointer, not a reference, because the element is erased from views
        // at the end of this pass.
        const std::shared_ptr<engine::ui::ImageView> image = views[index];
        if (mine) {
            showChild(*image, "sel_cover", false);
            image->setEnabled(false);
        }
        std::vector<engine::FiniteActionPtr> move{
            engine::CallFunc::create([] { bigtwo_sound::play(bigtwo_sound::kCard); })};
        if (!mine) {
            move.push_back(
                engine::CallFunc::create([this, image, code] { showFace(*image, code); }));
        }
        // The target depends on the size of downCards_[slot], so the whole play must be stored
        // before the first card moves.
        move.push_back(engine::MoveTo::create(kBigTwoDealStep, getCardDownPos(slot, int(i))));
        image->stopAllActions();
        image->setRotation(seatRotation(slot));
        image->runAction(engine::Sequence::create(std::move(move)));
        downViews_[slot].push_back(image);
        // Both lists lose the same index, which keeps codes and images paired for taps, sorting
        // and the showdown.
        hand.erase(at);
        views.erase(views.begin() + static_cast<std::ptrdiff_t>(index));
    }
    if (!played.empty()) {
        // The rest of the hand closes up round the centre; a card still selected stays raised.
        for (size_t i = 0; i < views.size(); ++i) {
            // This runs after the removal loop because getCardHandPos spreads the row over the
            // number of cards now left.
            engine::Vec2 at = getCardHandPos(slot, static_cast<int>(i));
            if (mine && i < hand.size() && contains(selectedCards_, hand[i])) {
                at.y += selectLift_;
            }
            views[i]->stopAllActions();
            // The 0.1 second wait equals the flight time of the played cards, so the row starts
            // closing when they land.
            views[i]->runAction(engine::Sequence::create(
                {engine::DelayTime::create(0.1f),
                 engine::CallFunc::create([] { bigtwo_sound::play(bigtwo_sound::kCard); }),
                 engine::MoveTo::create(0.05f, at)}));
        }
    }
    w.m_Count->setString(std::to_string(hand.size()));
    // A pass stops here, leaving lastDownSlot_ and table_ on the play that still has to be beaten.
    if (played.empty()) {
        w.m_SignPass->setVisible(true);
        playSeatVoice(slot, kVoicePass);
        return;
    }
    playSeatVoice(slot, kVoicePlay);
    w.m_SignPass->setVisible(false);
    // This needs the old lastDownSlot_, so it comes before the assignment below. At the start of a
    // trick the value is -1 and nothing is dimmed.
    if (isSeat(lastDownSlot_)) {
        for (const auto& image : downViews_[lastDownSlot_]) {
            showChild(*image, "dark_cover", true);
            image->setColor(kBeatenTint);
        }
    }
    lastDownSlot_ = slot;
    m_BgJokbo->setVisible(true);
    // The next canDownCard measures the player's selection against this value.
    table_ = evaluateBigTwoPlay(played);
    m_Jokbo->setString(GetJokboText(table_.jokbo, table_.ranks));
}
