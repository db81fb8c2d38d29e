#pragma once
// The Punto Banco rules the Baccarat dealer plays by: what a card counts, what a hand counts,
// when the player's hand and the banker's take a third card, and who wins. Pure functions of
// card codes (rank = code / 4, the deuce 0 ... the ace 12); the README's server section writes
// the drawing rules down for people.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace pelora::server::baccarat {

// Ace 1, two to nine their face, ten and the faces 0; anything that is not a card code 0.
int cardPoints(int32_t code);
// The sum of the cards' points, modulo ten.
int handPoints(std::span<const int32_t> cards);
// Eight or nine with the first two cards: neither hand draws.
constexpr bool isNatural(int twoCardPoints) {
    return twoCardPoints >= 8;
}
// Without a natural on either side, the player's hand draws on 0 to 5 and stands on 6 and 7.
bool playerDraws(int playerPoints);
// Without a natural: when the player stood, the banker draws on 0 to 5; when the player drew,
// the banker's table of its points against the player's third card decides.
bool bankerDraws(int bankerPoints, std::optional<int> playerThirdCardPoints);

// 0 the player's hand, 1 the banker's, 2 a tie (as the wire numbers them).
int32_t winnerOf(int playerPoints, int bankerPoints);

struct Round {
    std::vector<int32_t> player;  // in the order dealt; two or three cards
    std::vector<int32_t> banker;
    int playerPoints() const { return handPoints(player); }
    int bankerPoints() const { return handPoints(banker); }
    int32_t winner() const { return winnerOf(playerPoints(), bankerPoints()); }
};

// One round from the top of the shoe: player, banker, player, banker, then the player's third
// card and the banker's as the rules call for them. `next` gives the next card of the shoe.
Round dealRound(const std::function<int32_t()>& next);

}  // namespace pelora::server::baccarat
