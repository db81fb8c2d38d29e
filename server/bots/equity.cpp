#include "server/bots/equity.h"

#include <algorithm>
#include <vector>

#include "rules/card.h"
#include "rules/hand_strength.h"

namespace pelora::server::bots {

namespace {

constexpr int kBoardCards = 5;

std::vector<uint8_t> unseenCards(std::array<uint8_t, 2> pocket, std::span<const uint8_t> board) {
    std::array<bool, kCardCount> seen{};
    for (uint8_t c : pocket) {
        if (isCardCode(c)) {
            seen[c] = true;
        }
    }
    for (uint8_t c : board) {
        if (isCardCode(c)) {
            seen[c] = true;
        }
    }
    std::vector<uint8_t> deck;
    for (int code = 0; code < kCardCount; ++code) {
        if (!seen[code]) {
            deck.push_back(static_cast<uint8_t>(code));
        }
    }
    return deck;
}

// The simulated draws only estimate a chance: they touch no real deck and need no secrecy, so
// they come from a small fast generator seeded once per estimate from the server's source,
// where a draw from the CSPRNG each (a system call to check for a fork, in OpenSSL) was the
// bots' main cost at a busy server.
class SampleGenerator {
public:
    explicit SampleGenerator(RandomSource& random) {
        std::array<uint8_t, 8> seed{};
        random.fill(seed);
        for (uint8_t byte : seed) {
            state_ = state_ << 8 | byte;
        }
    }

    // In [0, bound) by the multiply-high reduction: a bias of bound / 2^64 at most, nothing
    // an estimate can see.
    uint32_t below(uint32_t bound) {
        return static_cast<uint32_t>((static_cast<unsigned __int128>(next()) * bound) >> 64);
    }

private:
    // SplitMix64.
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    uint64_t state_ = 0;
};

}  // namespace

double estimateEquity(std::array<uint8_t, 2> pocket, std::span<const uint8_t> board, int opponents,
                      int samples, RandomSource& random) {
    opponents = std::clamp(opponents, 1, 8);
    samples = std::max(samples, 1);
    const int known = std::min(static_cast<int>(board.size()), kBoardCards);
    std::vector<uint8_t> deck = unseenCards(pocket, board.first(known));
    const int missing = kBoardCards - known;
    const int draws = missing + 2 * opponents;

    std::array<uint8_t, 7> mine{};
    std::array<uint8_t, 7> theirs{};
    std::copy(board.begin(), board.begin() + known, mine.begin());
    SampleGenerator draw(random);
    double share = 0;
    for (int sample = 0; sample < samples; ++sample) {
        // A partial shuffle: the first `draws` places get random unseen cards.
        for (int i = 0; i < draws; ++i) {
            const uint32_t left = static_cast<uint32_t>(deck.size() - i);
            std::swap(deck[i], deck[i + draw.below(left)]);
        }
        std::copy(deck.begin(), deck.begin() + missing, mine.begin() + known);
        mine[5] = pocket[0];
        mine[6] = pocket[1];
        const HandStrength own = evaluateStrength(mine);
        std::copy(mine.begin(), mine.begin() + kBoardCards, theirs.begin());
        int tied = 0;
        bool beaten = false;
        for (int o = 0; o < opponents && !beaten; ++o) {
            theirs[5] = deck[missing + 2 * o];
            theirs[6] = deck[missing + 2 * o + 1];
            const HandStrength other = evaluateStrength(theirs);
            beaten = other > own;
            tied += other == own ? 1 : 0;
        }
        if (!beaten) {
            share += 1.0 / (tied + 1);
        }
    }
    return share / samples;
}

}  // namespace pelora::server::bots
