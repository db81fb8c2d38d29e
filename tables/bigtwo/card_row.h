#pragma once
// The geometry and the timing of the Big Two table, as pure functions: where a card of a row
// lies, in which order the cards are dealt, and when a card of a deal under way has landed.

#include <array>
#include <vector>

#include "engine/core/geometry.h"

// The two ends of the line along which a row of cards is spread.
struct CardArea {
    engine::Vec2 from;
    engine::Vec2 to;
};

// Card `index` of a row of `count` cards, centred on the area. Per axis the step is the area's
// length over count - 1 (`maxGap` for a single card), clamped to [-maxGap, maxGap].
engine::Vec2 cardRowPosition(const CardArea& area, int count, int index, float maxGap);

// One card of a deal: the seat it goes to and its index in the seat's hand.
struct DealtCard {
    int seat = 0;
    int index = 0;
};

// The deal: for card index 0..cardsEach-1, the seats from the boss round the table, skipping
// seats not in the hand. `playing` has one flag per seat; a boss outside the table deals from
// seat 0.
std::vector<DealtCard> bigTwoDealOrder(int boss, const std::array<bool, 4>& playing,
                                       int cardsEach = 13);

// Seconds between two dealt cards, and a card's flight from the deck.
constexpr float kBigTwoDealStep = 0.1f;
constexpr float kBigTwoFlySeconds = 0.3f;

// Resuming a deal at time value v (minus the seconds since the deal began): the number of
// cards of the deal order already landed. A card k has landed while v <= -(k + 1) x step.
int bigTwoCardsAlreadyDealt(float timeValue, int cardCount);
