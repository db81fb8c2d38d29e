// The Big Two deal: thirteen cards a seat fly from above the table, one every 0.1 s from the
// boss round the table; the player's own cards turn face up as they land. A player who sits
// down during the deal sees the cards already dealt in place and the rest still flying. When
// the last card has landed the table tells the server it is ready for the turns.

#include <algorithm>
#include <cmath>

#include "engine/core/actions.h"
#include "net/messages/bigtwo_messages.h"
#include "rules/card.h"
#include "tables/bigtwo/bigtwo_sound.h"
#include "tables/bigtwo/room_bigtwo.h"

namespace {

// An award-event round holds its deal back this long.
constexpr float kEventRoundDelay = 1.4f;

}  // namespace

std::vector<int> CRoom_BigTwo::dealSeats() const {
    std::vector<int> seats;
    const int boss = isSeat(bossSeat()) ? bossSeat() : 0;
    for (int k = 0; k < kSeats; ++k) {
        const int seat = (boss + k) % kSeats;
        if (isInRound(seat)) {
            seats.push_back(seat);
        }
    }
    return seats;
}

void CRoom_BigTwo::flyDealtCard(int seat, int index, float delay, bool last) {
    if (!isSeat(seat) || index < 0 || index >= kHandSize) {
        return;
    }
    const std::shared_ptr<engine::ui::ImageView> image = cardPool_[seat][index];
    const bool mine = isLocalSeat(seat);
    const int code = static_cast<size_t>(index) < handCards_[seat].size()
                         ? handCards_[seat][static_cast<size_t>(index)]
                         : kNoCard;
    image->stopAllActions();
    image->setVisible(true);
    image->setPosition(deckPos_);
    image->setRotation(0);

    std::vector<engine::FiniteActionPtr> flight{
        engine::DelayTime::create(std::max(delay, 0.0f)),
        engine::CallFunc::create([] { bigtwo_sound::play(bigtwo_sound::kCard); })};
    const float rotation = seatRotation(seat);
    if (rotation != 0) {
        flight.push_back(engine::Spawn::create(
            {engine::MoveTo::create(kBigTwoFlySeconds, getCardHandPos(seat, index)),
             engine::RotateTo::create(kBigTwoFlySeconds, rotation)}));
    } else {
        flight.push_back(engine::MoveTo::create(kBigTwoFlySeconds, getCardHandPos(seat, index)));
    }
    if (mine || code != kNoCard) {
        flight.push_back(engine::CallFunc::create([this, image, code] { showFace(*image, code); }));
    }
    if (last) {
        flight.push_back(engine::CallFunc::create([this] {
            On_TurnStart();
            if (localPlaying()) {
                m_SortSlider->setVisible(true);
            }
        }));
    }
    image->runAction(engine::Sequence::create(std::move(flight)));
}

void CRoom_BigTwo::On_DealCard() {
    turnTime_ = eventRound_ ? kEventRoundDelay : 0;
    m_SortSlider->setVisible(false);
    const std::vector<int> seats = dealSeats();
    if (seats.empty()) {
        return;
    }
    for (int seat : seats) {
        handViews_[seat].assign(cardPool_[seat].begin(), cardPool_[seat].end());
    }
    for (int j = 0; j < kHandSize; ++j) {
        for (size_t k = 0; k < seats.size(); ++k) {
            const bool last = j == kHandSize - 1 && k + 1 == seats.size();
            flyDealtCard(seats[k], j, turnTime_, last);
            turnTime_ += kBigTwoDealStep;
        }
    }
    turnTime_ = turnTime_ - kBigTwoDealStep + kBigTwoFlySeconds;
}

void CRoom_BigTwo::Set_DealCard() {
    // The time value is minus the seconds since the deal began; anything else (not a number,
    // a time after the deal or before any deal could have begun) is taken as the deal's start.
    const float raw = turnTime_;
    const float v = std::isfinite(raw) ? std::clamp(raw, -60.0f, 0.0f) : 0.0f;
    const std::vector<int> seats = dealSeats();
    const int total = static_cast<int>(seats.size()) * kHandSize;
    const float whole =
        static_cast<float>(total) * kBigTwoDealStep - kBigTwoDealStep + kBigTwoFlySeconds;
    turnTime_ = whole + v;
    if (seats.empty()) {
        return;
    }
    for (int seat : seats) {
        handViews_[seat].assign(cardPool_[seat].begin(), cardPool_[seat].end());
    }
    const int landed = bigTwoCardsAlreadyDealt(v, total);
    const int mine = localSeat();
    float sum = 0;
    int k = 0;
    for (int j = 0; j < kHandSize; ++j) {
        for (size_t s = 0; s < seats.size(); ++s, ++k) {
            const int seat = seats[s];
            sum += kBigTwoDealStep;
            const bool last = k == total - 1;
            if (k < landed) {
                const int code = static_cast<size_t>(j) < handCards_[seat].size()
                                     ? handCards_[seat][static_cast<size_t>(j)]
                                     : kNoCard;
                placeCard(*cardPool_[seat][j], seat, getCardHandPos(seat, j),
                          seat == mine ? code : kNoCard);
                if (last) {
                    On_TurnStart();
                }
                continue;
            }
            flyDealtCard(seat, j, v + sum, last);
        }
    }
}

void CRoom_BigTwo::On_TurnStart() {
    if (!localPlaying()) {
        return;
    }
    BigTwoTurnReady ready;
    ready.gameNumber = gameNumber_;
    ready.seat = localSeat();
    send(ready.packet());
}
