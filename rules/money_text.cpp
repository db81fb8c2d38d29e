/*
 * Turns signed 64-bit amounts into display text. Each formatter takes the magnitude as an unsigned
 * number, has its decimal digits grouped, and then adds its own decoration around them: none, a
 * dollar prefix and K suffix, or a sign and the won word. No state is kept between calls.
 */
#include "rules/money_text.h"

#include <cstdint>

namespace {

// Through the unsigned type so that the magnitude of INT64_MIN is representable.
uint64_t magnitudeOf(long long amount) {
    // The conversion wraps modulo 2^64, so for -5 bits is 2^64 - 5 and 0 - bits gives 5.
    const uint64_t bits = static_cast<uint64_t>(amount);
    return amount < 0 ? 0 - bits : bits;
}

std::string groupedDigits(uint64_t magnitude) {
    const std::string digits = std::to_string(magnitude);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in when the digits still to come are a multiple of three: 1234567 gets one
        // at i = 1 (6 left) and at i = 4 (3 left). Without the i != 0 test, 123456 would start
        // with a comma.
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

std::string toStringWithComma(long long amount, bool /*flag*/) {
    return groupedDigits(magnitudeOf(amount));
}

std::string toChipString(long long amount, bool dollar) {
    std::string text = dollar ? "$ " : "";
    const long long thousands = amount / 1000;  // truncates toward zero
    // The quotient decides: 999 gives 0 and -5000 gives -5, so both show the whole amount.
    if (thousands > 0) {
        text += toStringWithComma(thousands);
        text += 'K';
    } else {
        text += toStringWithComma(amount);
    }
    return text;
}

void toMoneyString(long long amount, std::string* out, bool won, int /*number*/) {
    if (out == nullptr) {
        return;
    }
    out->clear();
    if (amount < 0) {
        *out += '-';
    }
    *out += groupedDigits(magnitudeOf(amount));
    if (won) {
        *out += "원";
    }
}
