#pragma once
// The placeholder effects, synthesised: short sounds a player tells apart at a glance of the
// ear. Each style is a few notes (tones, noise bursts, clicks) with their own envelopes; the
// output is deterministic (the noise comes from a fixed-seed generator).

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

inline constexpr int kEffectSampleRate = 22050;

// deal (a card sliding), chip (two chips clicking), coins (a handful of chips), check (two
// knocks on the felt), fold (cards swept away), raise (chips stacking up), win (a rising
// arpeggio), fanfare (a longer win), lose (a falling minor line), turn (a two-note chime),
// select (a short blip), cancel (a falling blip), reel (a slot reel ticking).
bool isEffectStyle(const std::string& style);

// 16-bit mono samples at kEffectSampleRate; empty for an unknown style.
std::vector<int16_t> synthesizeEffect(const std::string& style);

}  // namespace artgen
