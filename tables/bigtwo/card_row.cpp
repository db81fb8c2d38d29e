/*
 * Computes where the cards of a row lie, the order in which a deal visits the seats, and how many
 * of its cards have landed by a given time. The functions keep no state, so equal arguments give
 * equal results.
 */
#include "tables/bigtwo/card_row.h"

#include <algorithm>
#include <cmath>

namespace {

float axisStep(float from, float to, int count, float maxGap) {
    const float step = count >= 2 ? (to - from) / static_cast<float>(count - 1) : maxGap;
    // The clamp keeps the sign, so a row may run towards smaller coordinates.
    return std::clamp(step, -maxGap, maxGap);
}

float axisPosition(float from, float to, int count, int index, float maxGap) {
    const float step = axisStep(from, to, count, maxGap);
    const float spread = static_cast<float>(std::max(count, 1) - 1);
    // Starts at the middle and goes back half the spread. From 172 to 1132 with five cards and a
    // gap of 80, the step of 240 becomes 80 and card 0 lies at 652 - 160 = 492.
    return from + (to - from) / 2 - step * spread / 2 + step * static_cast<float>(index);
}

}  // namespace

engine::Vec2 cardRowPosition(const CardArea& area, int count, int index, float maxGap) {
    return {axisPosition(area.from.x, area.to.x, count, index, maxGap),
            axisPosition(area.from.y, area.to.y, count, index, maxGap)};
}

std::vector<DealtCard> bigTwoDealOrder(int boss, const std::array<bool, 4>& playing,
                                       int cardsEach) {
    const int seats = static_cast<int>(playing.size());
    const int first = boss >= 0 && boss < seats ? boss : 0;
    std::vector<DealtCard> order;
    for (int index = 0; index < cardsEach; ++index) {
        for (int k = 0; k < seats; ++k) {
            const int seat = (first + k) % seats;
            if (playing[static_cast<size_t>(seat)]) {
                order.push_back({seat, index});
            }
        }
    }
    return order;
}

int bigTwoCardsAlreadyDealt(float timeValue, int cardCount) {
    // Without this test NaN would count the whole deal as landed, because its comparison below is
    // never true.
    if (!std::isfinite(timeValue)) {
        return 0;
    }
    int landed = 0;
    // The running sum as the table walks the deal: one step per card, the card included.
    float sum = 0;
    for (int k = 0; k < cardCount; ++k) {
        sum += kBigTwoDealStep;
        if (timeValue > -sum) {
            break;
        }
        ++landed;
    }
    return landed;
}
