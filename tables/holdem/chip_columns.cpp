/*
 * Splits a tenth of the amount into decimal digits, lowest first: 12,340 becomes 1234 and yields
 * {4, 3, 2, 1, 0}.
 */
#include "tables/holdem/chip_columns.h"

std::array<int, kChipColumnCount> chipColumns(int64_t amount) {
    std::array<int, kChipColumnCount> chips{};
    int64_t n = amount > 0 ? amount / 10 : 0;
    if (n == 0) {
        chips[0] = 1;
        return chips;
    }
    for (int digit = 0; digit < kChipColumnCount && n > 0; ++digit, n /= 10) {
        chips[digit] = static_cast<int>(n % 10);
    }
    return chips;
}
