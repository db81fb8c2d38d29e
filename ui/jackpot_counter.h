#pragma once
// The jackpot counter: an amount drawn as a row of digit pictures with a separator picture
// between each group of three. The display node holds digit images "num_0" (the ones digit) to
// "num_14" and separator images "comma_0" (between the thousands and the hundreds), "comma_1",
// and so on; a redraw hides all of them and shows as many as the amount needs, so the row
// shrinks and grows with the value. The lobby draws the current game's jackpot with the
// "Common/Jackpot/jackpot_%d.png" frames, the Hold'em table its prize with its own frames.

#include <cstdint>
#include <span>

namespace engine {
class Node;
}

// At most this many digits are shown: a longer amount shows its lowest digits.
inline constexpr int kJackpotMaxDigits = 15;
inline constexpr const char* kJackpotDigitFrames = "Common/Jackpot/jackpot_%d.png";

// Redraws `display` (nothing when it is null) with `amount`. `digitFrameFormat` names the
// sprite-frame of each digit with one %d (0..9); a minus sign draws as digit 0.
void updateJackpot(engine::Node* display, int64_t amount,
                   const char* digitFrameFormat = kJackpotDigitFrames);

// The per-game value at `gameKind`, or 0 when the kind lies outside the table.
int64_t jackpotValueOf(std::span<const int64_t> perGameValues, int32_t gameKind);
