#pragma once
// Cards written as text in tests: "As Td 2c" (ranks 23456789TJQKA, suits c d h s for 0 1 2 3).

#include <sstream>
#include <string>
#include <vector>

namespace rules::testing {

inline std::vector<int> cards(const std::string& text) {
    static const std::string kRanks = "23456789TJQKA";
    static const std::string kSuits = "cdhs";
    std::vector<int> codes;
    std::istringstream in(text);
    std::string card;
    while (in >> card) {
        codes.push_back(static_cast<int>(kRanks.find(card[0]) * 4 + kSuits.find(card[1])));
    }
    return codes;
}

inline std::string cardText(int code) {
    static const std::string kRanks = "23456789TJQKA";
    static const std::string kSuits = "cdhs";
    if (code < 0 || code >= 52) {
        return "??";
    }
    return std::string{kRanks[code / 4], kSuits[code % 4]};
}

}  // namespace rules::testing
