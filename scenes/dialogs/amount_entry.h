#pragma once
// The amount keypads of the safe and the present dialogs: what an entry reads as after a key.
// Entries hold decimal digits only; a key whose result does not fit a signed 64-bit amount is
// refused (nullopt) and the entry stays as it was, so no sum can wrap around.

#include <cstdint>
#include <optional>
#include <string_view>

namespace amount_entry {

// The amount `text` reads as: empty is 0; nullopt when it is not all digits or too large.
std::optional<int64_t> parse(std::string_view text);
// The amount after `digits` ("7", "00") are typed after `text`.
std::optional<int64_t> appended(std::string_view text, std::string_view digits);
// The amount after the last digit of `text` is removed; nullopt when `text` is empty.
std::optional<int64_t> afterBackspace(std::string_view text);
// `amount` cut to `limit`, and never below 0 (a negative balance has nothing to move).
int64_t cutTo(int64_t amount, int64_t limit);
// The most that can be added to `base` before the sum leaves the signed 64-bit range.
int64_t headroomAbove(int64_t base);

}  // namespace amount_entry
