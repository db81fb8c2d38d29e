#pragma once
// The digit keys of the amount keypads: "number_0" to "number_9", each carrying its digit as
// its tag (so a layout may place them in any order), and "add_00", which types two zeros.

#include <functional>
#include <string_view>

namespace engine {
class Node;
}

// Wires the keys found below `keys` so that the end of a touch on one hands its digits to
// `onDigits`. The keys' owner must outlive them (a dialog wires the keys of its own layout).
// False when a key is missing.
bool wireDigitKeys(const engine::Node& keys, std::function<void(std::string_view digits)> onDigits);
