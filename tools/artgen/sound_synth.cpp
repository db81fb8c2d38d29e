/*
 * Turns a style name into 16-bit samples by adding notes together. The recipe table holds a list
 * of notes for each style; synthesizeEffect looks the style up, sizes a buffer to the end of the
 * last note and mixes each note into it, with sampleOf giving the raw wave and the loop its
 * envelope. Each note has its own phase, but one noise generator runs through the whole recipe, so
 * reordering notes that draw noise changes the output. Clamping and scaling wait until all notes
 * are summed.
 */
#include "tools/artgen/sound_synth.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace artgen {
namespace {

enum class Wave { Sine, Bell, Noise, Click };

// One sound event: a wave gliding from hz to toHz, with a short attack and an exponential
// decay (seconds for the level to fall by e).
struct Note {
    double start;
    double length;
    Wave wave;
    double hz;
    double toHz;
    double level;  // 0..1 of full scale
    double decay;
};

using Recipe = std::vector<Note>;

Note tone(double start, double length, double hz, double level = 0.5, double decay = 0.25) {
    return {start, length, Wave::Sine, hz, hz, level, decay};
}

// The decay follows the length, so a bell of any length has fallen to e^-2.5, about 8% of its
// level, when it ends.
Note bell(double start, double length, double hz, double level = 0.45) {
    return {start, length, Wave::Bell, hz, hz, level, length / 2.5};
}

Note click(double start, double hz, double level = 0.6) {
    return {start, 0.03, Wave::Click, hz, hz * 1.47, level, 0.006};
}

Note noise(double start, double length, double level, double decay) {
    return {start, length, Wave::Noise, 0, 0, level, decay};
}

// Starts a note every step seconds. Each note but the last sounds for 1.6 steps and so overlaps
// the next one; the last rings for its own length. For "win" the fourth note starts at 0.27 s and
// ends at 0.72 s.
Recipe arpeggio(const std::vector<double>& notes, double step, double level, double last) {
    Recipe r;
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool isLast = i + 1 == notes.size();
        r.push_back(tone(step * static_cast<double>(i), isLast ? last : step * 1.6, notes[i], level,
                         isLast ? last / 2.5 : step));
    }
    return r;
}

const std::map<std::string, Recipe>& recipes() {
    // Built on the first call and kept until the program ends, so references and iterators into it
    // stay valid for the callers.
    static const std::map<std::string, Recipe> table = [] {
        std::map<std::string, Recipe> t;
        t["deal"] = {noise(0.0, 0.14, 0.5, 0.05), tone(0.0, 0.05, 2200, 0.1, 0.02)};
        t["chip"] = {click(0.0, 3100), click(0.07, 3600, 0.45)};
        t["coins"] = {click(0.0, 2900), click(0.05, 3500, 0.5), click(0.09, 3200, 0.45),
                      click(0.15, 3800, 0.4), click(0.22, 3000, 0.3)};
        t["check"] = {tone(0.0, 0.08, 180, 0.7, 0.025), noise(0.0, 0.02, 0.25, 0.006),
                      tone(0.14, 0.08, 170, 0.7, 0.025), noise(0.14, 0.02, 0.25, 0.006)};
        t["fold"] = {noise(0.0, 0.3, 0.35, 0.12), {0.0, 0.3, Wave::Sine, 600, 200, 0.15, 0.12}};
        t["raise"] = {click(0.0, 2600), click(0.08, 3100), click(0.16, 3700),
                      tone(0.2, 0.15, 880, 0.2, 0.06)};
        t["win"] = arpeggio({523.25, 659.25, 783.99, 1046.5}, 0.09, 0.45, 0.45);
        t["fanfare"] = arpeggio({392.0, 523.25, 659.25, 783.99, 1046.5, 1318.5}, 0.11, 0.45, 0.9);
        t["lose"] = arpeggio({440.0, 392.0, 349.23, 261.63}, 0.16, 0.4, 0.5);
        t["turn"] = {bell(0.0, 0.35, 1318.5), bell(0.18, 0.5, 880.0)};
        t["select"] = {tone(0.0, 0.05, 1200, 0.4, 0.02)};
        t["cancel"] = {{0.0, 0.12, Wave::Sine, 700, 350, 0.4, 0.05}};
        Recipe reel;
        // Twenty ticks 50 ms apart, alternating between two pitches; the last starts at 0.95 s.
        for (int i = 0; i < 20; ++i) reel.push_back(click(0.05 * i, i % 2 ? 1700 : 2000, 0.55));
        t["reel"] = reel;
        return t;
    }();
    return table;
}

// A fixed-seed generator: the same bytes on every build.
struct Lcg {
    uint32_t state = 0x9E3779B9u;
    double next() {
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits, leaving 0 to 2^24 - 1. Dividing by 2^23 gives 0 to just under 2,
        // so the result lies in [-1, 1).
        return static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
    }
};

double sampleOf(const Note& n, double t, double& phase, Lcg& rng) {
    const double rate = kEffectSampleRate;
    const double progress = n.length > 0 ? t / n.length : 1.0;
    const double hz = n.hz + (n.toHz - n.hz) * progress;
    // Summing the advance at the current pitch keeps the wave continuous while it glides. This
    // needs one call per sample, in order, with the same phase variable for the whole note.
    phase += 2.0 * M_PI * hz / rate;
    switch (n.wave) {
        case Wave::Sine:
            return std::sin(phase);
        case Wave::Bell:
            // A struck bar: the fundamental with an inharmonic partial that dies sooner.
            return 0.75 * std::sin(phase) + 0.25 * std::sin(2.76 * phase) * std::exp(-t * 12.0);
        case Wave::Click:
            return 0.6 * std::sin(phase) + 0.4 * rng.next();
        case Wave::Noise:
            return rng.next();
    }
    return 0.0;
}

}  // namespace

bool isEffectStyle(const std::string& style) {
    return recipes().count(style) != 0;
}

std::vector<int16_t> synthesizeEffect(const std::string& style) {
    const auto it = recipes().find(style);
    if (it == recipes().end()) {
        return {};
    }
    const Recipe& recipe = it->second;
    double end = 0;
    for (const Note& n : recipe) end = std::max(end, n.start + n.length);
    const double rate = kEffectSampleRate;
    // Leaves 20 ms of silence after the last note ends.
    std::vector<double> mix(static_cast<size_t>(std::ceil((end + 0.02) * rate)), 0.0);
    Lcg rng;
    for (const Note& n : recipe) {
        const auto first = static_cast<size_t>(n.start * rate);
        const auto count = static_cast<size_t>(n.length * rate);
        double phase = 0;
        for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            const double attack = std::min(1.0, t / 0.003);
            // The last 5 ms fade out, so no note ends in a click of its own.
            const double release = std::min(1.0, (n.length - t) / 0.005);
            const double level = n.level * attack * release * std::exp(-t / n.decay);
            mix[first + i] += level * sampleOf(n, t, phase, rng);
        }
    }
    std::vector<int16_t> samples(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) {
        // Overlapping notes can add up past full scale. Clamping first keeps the scaled value
        // within -32767 to 32767, which int16_t can hold.
        const double v = std::clamp(mix[i], -1.0, 1.0) * 32767.0;
        samples[i] = static_cast<int16_t>(std::lround(v));
    }
    return samples;
}

}  // namespace artgen
