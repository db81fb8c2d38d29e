/*
 * Cuts a hand's chips into pots and pays them out. settlePots walks the distinct contribution
 * sizes upwards, and each step takes the slice of chips between two sizes. A slice is refunded,
 * becomes a pot with its winners, or is carried on. Payment waits until carried chips have joined
 * the last pot.
 */
#include "server/games/holdem/pots.h"

#include <algorithm>

namespace pelora::server::holdem {

namespace {

std::vector<int64_t> distinctLevels(std::span<const int64_t> contributed) {
    std::vector<int64_t> levels;
    for (int64_t c : contributed) {
        if (c > 0) {
            levels.push_back(c);
        }
    }
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    return levels;
}

std::vector<int> bestHands(const std::vector<int>& eligible,
                           std::span<const HandStrength> strength) {
    // Starting from 0 still lets a lone contender of strength 0 win, as when everyone else folded.
    HandStrength best = 0;
    for (int seat : eligible) {
        best = std::max(best, strength[seat]);
    }
    std::vector<int> winners;
    for (int seat : eligible) {
        if (strength[seat] == best) {
            winners.push_back(seat);
        }
    }
    return winners;
}

// Seat order starting at the button's left: the order the odd chips go in.
std::vector<int> fromButtonsLeft(const std::vector<int>& seats, int button, int seatCount) {
    std::vector<int> ordered = seats;
    std::sort(ordered.begin(), ordered.end(), [&](int a, int b) {
        // Adding seatCount keeps the remainder from going negative: with button 1 of 4 seats, seat
        // 2 gets 0, seat 0 gets 2 and the button itself 3, so it comes last.
        const int da = (a - button - 1 + seatCount) % seatCount;
        const int db = (b - button - 1 + seatCount) % seatCount;
        return da < db;
    });
    return ordered;
}

// Needs at least one winner, since it divides by their number; settlePots keeps only pots with an
// eligible seat.
void split(const PotAward& pot, int button, int seatCount, std::vector<int64_t>& won) {
    const int64_t count = static_cast<int64_t>(pot.winners.size());
    const int64_t share = pot.amount / count;
    int64_t oddChips = pot.amount % count;
    for (int seat : fromButtonsLeft(pot.winners, button, seatCount)) {
        won[seat] += share + (oddChips > 0 ? 1 : 0);
        if (oddChips > 0) {
            --oddChips;
        }
    }
}

}  // namespace

Settlement settlePots(std::span<const int64_t> contributed, std::span<const bool> contending,
                      std::span<const HandStrength> strength, int button) {
    const int seatCount = static_cast<int>(contributed.size());
    Settlement result;
    result.won.assign(seatCount, 0);
    result.refund.assign(seatCount, 0);

    int64_t previous = 0;
    int64_t carried = 0;  // a level no contender reached joins the next one
    for (int64_t level : distinctLevels(contributed)) {
        PotAward pot;
        pot.amount = carried;
        std::vector<int> reached;
        for (int seat = 0; seat < seatCount; ++seat) {
            const int64_t c = contributed[seat];
            // Contributions of 50, 500 and 200 give slices of 150, 300 and 300.
            pot.amount += std::min(c, level) - std::min(c, previous);
            if (c >= level) {
                reached.push_back(seat);
                if (contending[seat]) {
                    pot.eligible.push_back(seat);
                }
            }
        }
        previous = level;
        // Only the highest level can have a single seat, as whoever put in more also reached the
        // lower ones.
        if (reached.size() == 1) {
            // What was carried is nobody's refund: it stays carried and joins the last pot.
            result.refund[reached.front()] += pot.amount - carried;
            continue;
        }
        if (pot.eligible.empty()) {
            carried = pot.amount;
            continue;
        }
        carried = 0;
        pot.winners = bestHands(pot.eligible, strength);
        result.pots.push_back(std::move(pot));
    }
    // With 100, 200, 200 and only seat 0 contending, the upper 200 joins his pot here and makes it
    // 500.
    if (carried > 0 && !result.pots.empty()) {
        result.pots.back().amount += carried;
    }
    for (const PotAward& pot : result.pots) {
        split(pot, button, seatCount, result.won);
    }
    return result;
}

}  // namespace pelora::server::holdem
