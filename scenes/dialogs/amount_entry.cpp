/*
 * Does the keypad arithmetic by re-reading the whole entry as text after each key, so one overflow
 * check in parse() covers typing and deleting.
 */
#include "scenes/dialogs/amount_entry.h"

#include <algorithm>
#include <limits>
#include <string>

namespace amount_entry {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

}  // namespace

std::optional<int64_t> parse(std::string_view text) {
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int digit = c - '0';
        // Tests before multiplying: at 922337203685477580 a digit 7 still fits, while 8 lowers the
        // bound to 922337203685477579 and is refused.
        if (value > (kMax - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::optional<int64_t> appended(std::string_view text, std::string_view digits) {
    std::string joined(text);
    joined.append(digits);
    return parse(joined);
}

std::optional<int64_t> afterBackspace(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    text.remove_suffix(1);
    return parse(text);
}

int64_t cutTo(int64_t amount, int64_t limit) {
    return std::clamp<int64_t>(amount, 0, std::max<int64_t>(limit, 0));
}

int64_t headroomAbove(int64_t base) {
    // Subtracting a negative base would itself overflow.
    return base <= 0 ? kMax : kMax - base;
}

}  // namespace amount_entry
