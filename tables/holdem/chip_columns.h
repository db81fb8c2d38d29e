#pragma once
// How an amount is drawn as chips: a tenth of it in decimal digits, the lowest digit in the
// first chip picture, each higher digit in the next picture, one column per non-zero digit.

#include <array>
#include <cstdint>

inline constexpr int kChipColumnCount = 5;

// Chips per picture, lowest digit first, at most five digits; an amount below 10 (or a negative
// one, which no bet is) still shows one chip of the first picture.
std::array<int, kChipColumnCount> chipColumns(int64_t amount);
