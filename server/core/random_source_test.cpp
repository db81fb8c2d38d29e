/*
 * Tests the replay of seeded bytes, the range of bounded draws and the freshness of OpenSSL's
 * bytes. The seeded tests use fixed seeds, so their outcome is the same on each run.
 */
#include "server/core/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace pelora::server {
namespace {

std::vector<std::uint8_t> draw(RandomSource& source, std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    source.fill(bytes);
    return bytes;
}

TEST(SeededRandomSource, ASeedReplaysTheSameBytes) {
    SeededRandomSource first(42);
    SeededRandomSource again(42);
    SeededRandomSource other(43);
    // 13 bytes: a draw that ends inside a 64-bit word.
    const auto bytes = draw(first, 13);
    EXPECT_EQ(draw(again, 13), bytes);
    EXPECT_NE(draw(other, 13), bytes);
    // The sequence goes on where it stopped, in both.
    EXPECT_EQ(draw(first, 5), draw(again, 5));
}

TEST(RandomSource, BelowCoversItsRangeAndNothingElse) {
    SeededRandomSource random(7);
    for (const std::uint32_t bound : {1u, 2u, 3u, 52u, 0xFFFFFFFFu}) {
        // Counts only the first 64 values at most. For the largest bound nearly every draw lies
        // beyond them, so there the range check does the work.
        std::vector<int> seen(std::min<std::uint32_t>(bound, 64), 0);
        for (int i = 0; i < 4000; ++i) {
            const auto value = random.below(bound);
            ASSERT_LT(value, bound);
            if (value < seen.size()) {
                ++seen[value];
            }
        }
        // At 52 values, 4,000 draws give about 77 hits each, so an empty counter points to a value
        // that cannot be reached.
        if (bound <= 52) {
            for (std::size_t v = 0; v < seen.size(); ++v) {
                EXPECT_GT(seen[v], 0) << "bound " << bound << " never gave " << v;
            }
        }
    }
    EXPECT_THROW(random.below(0), std::invalid_argument);
}

TEST(CryptoRandomSource, GivesFreshBytesEachTime) {
    auto& random = cryptoRandomSource();
    const auto a = draw(random, 32);
    const auto b = draw(random, 32);
    // Two honest 32-byte draws match with a chance of 1 in 2^256, so equality here means a broken
    // source.
    EXPECT_NE(a, b);
    EXPECT_NE(a, std::vector<std::uint8_t>(32, 0));
}

}  // namespace
}  // namespace pelora::server
