/*
 * Scores cards and hands, applies the drawing rules and deals a round with them. dealRound takes
 * cards from the caller's source one at a time, scores the first two of each hand, and lets
 * playerDraws and then bankerDraws decide on a third. Nothing is kept between calls.
 */
#include "server/games/baccarat/punto_banco.h"

namespace pelora::server::baccarat {

namespace {

constexpr int kRankTen = 8;
constexpr int kRankKing = 11;
constexpr int kRankAce = 12;

}  // namespace

int cardPoints(int32_t code) {
    if (code < 0 || code >= 52) {
        return 0;
    }
    // Four codes share a rank: code 33 gives rank 8, a ten, worth 0, and code 20 gives rank 5,
    // worth 7.
    const int rank = code / 4;
    if (rank == kRankAce) {
        return 1;
    }
    if (rank >= kRankTen && rank <= kRankKing) {
        return 0;
    }
    return rank + 2;
}

int handPoints(std::span<const int32_t> cards) {
    int sum = 0;
    for (const int32_t code : cards) {
        sum += cardPoints(code);
    }
    return sum % 10;
}

bool playerDraws(int playerPoints) {
    return playerPoints <= 5;
}

bool bankerDraws(int bankerPoints, std::optional<int> playerThirdCardPoints) {
    if (!playerThirdCardPoints) {
        return bankerPoints <= 5;
    }
    const int third = *playerThirdCardPoints;
    switch (bankerPoints) {
        case 0:
        case 1:
        case 2:
            return true;
        case 3:
            return third != 8;
        case 4:
            return third >= 2 && third <= 7;
        case 5:
            return third >= 4 && third <= 7;
        case 6:
            return third == 6 || third == 7;
        default:
            return false;
    }
}

int32_t winnerOf(int playerPoints, int bankerPoints) {
    if (playerPoints > bankerPoints) {
        return 0;
    }
    return bankerPoints > playerPoints ? 1 : 2;
}

Round dealRound(const std::function<int32_t()>& next) {
    Round round;
    round.player.push_back(next());
    round.banker.push_back(next());
    round.player.push_back(next());
    round.banker.push_back(next());
    const int player = round.playerPoints();
    const int banker = round.bankerPoints();
    if (isNatural(player) || isNatural(banker)) {
        return round;
    }
    // Stays empty when the player stands, which bankerDraws tells apart from a third card worth 0:
    // on 4 the banker draws in the first case and stands in the second.
    std::optional<int> playerThird;
    if (playerDraws(player)) {
        round.player.push_back(next());
        playerThird = cardPoints(round.player.back());
    }
    if (bankerDraws(banker, playerThird)) {
        round.banker.push_back(next());
    }
    return round;
}

}  // namespace pelora::server::baccarat
