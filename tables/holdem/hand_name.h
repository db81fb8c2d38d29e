#pragma once
// The hand name the table shows under a seat: "Ace One Pair", "[Ace, Q, 9, 7, 5 ] Flush".

#include <string>
#include <vector>

// Category and ranks as the hand evaluation gives them.
std::string GetJokboText(int category, const std::vector<int>& ranks);
