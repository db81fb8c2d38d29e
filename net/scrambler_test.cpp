#include "net/scrambler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "net/edition_settings.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The keystream written out the slow way, in 64-bit arithmetic reduced by hand.
Bytes referenceScramble(const ScramblerKey& key, const Bytes& plain) {
    uint64_t state = key.initial;
    Bytes out;
    for (uint8_t byte : plain) {
        const uint8_t wire = static_cast<uint8_t>(byte ^ ((state >> 8) & 0xFF));
        out.push_back(wire);
        state = ((state + wire) * key.multiplier + key.addend) % 65536;
    }
    return out;
}

// The receive rule byte by byte, the same slow way: every state comes from the wire bytes.
Bytes referenceUnscramble(const ScramblerKey& key, const uint8_t* wire, size_t len) {
    uint64_t state = key.initial;
    Bytes out(len);
    for (size_t i = 0; i < len; ++i) {
        out[i] = static_cast<uint8_t>(wire[i] ^ ((state >> 8) & 0xFF));
        state = ((state + wire[i]) * key.multiplier + key.addend) % 65536;
    }
    return out;
}

Bytes sample(size_t len) {
    Bytes bytes(len);
    for (size_t i = 0; i < len; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    return bytes;
}

ScramblerKey shippedKey() {
    const auto settings = loadEditionSettings(PELORA_RESOURCE_DIR "/editions.json", 4);
    EXPECT_TRUE(settings.has_value());
    return settings ? settings->scrambler : ScramblerKey{0, 0, 0};
}

TEST(ScramblerTest, MatchesTheKeystreamForEveryKeyShape) {
    const ScramblerKey keys[] = {
        shippedKey(),
        {0xFFFF, 0xFFFF, 0xFFFF},  // the largest products: int arithmetic would overflow here
        {0, 0, 0},
        {0x1234, 1, 0},
    };
    // Short frames, and long ones around the unscrambler's four-byte steps.
    for (size_t len : {size_t{0}, size_t{1}, size_t{5}, size_t{511}, size_t{512}, size_t{513},
                       size_t{514}, size_t{515}, size_t{4099}}) {
        const Bytes plain = sample(len);
        for (const ScramblerKey& key : keys) {
            const Bytes wire = referenceScramble(key, plain);
            Bytes out(len);
            scramble(key, plain.data(), out.data(), len);
            EXPECT_EQ(out, wire) << "key " << key.initial << ", length " << len;
            unscramble(key, wire.data(), out.data(), len);
            EXPECT_EQ(out, plain) << "key " << key.initial << ", length " << len;
        }
    }
}

TEST(ScramblerTest, UnscramblingRestoresThePayloadAlsoInPlace) {
    const ScramblerKey key = shippedKey();
    for (size_t len : {size_t{1}, size_t{2}, size_t{255}, size_t{20000}}) {
        const Bytes plain = sample(len);
        Bytes wire(len);
        scramble(key, plain.data(), wire.data(), len);
        EXPECT_NE(wire, plain);

        Bytes copy(len);
        unscramble(key, wire.data(), copy.data(), len);
        EXPECT_EQ(copy, plain);

        unscramble(key, wire.data(), wire.data(), len);
        EXPECT_EQ(wire, plain) << "in place, length " << len;

        Bytes inPlace = plain;
        scramble(key, inPlace.data(), inPlace.data(), len);
        unscramble(key, inPlace.data(), inPlace.data(), len);
        EXPECT_EQ(inPlace, plain);
    }
}

TEST(ScramblerTest, EachFrameStartsAFreshState) {
    const ScramblerKey key = shippedKey();
    const Bytes first = sample(40);
    const Bytes second = sample(40);
    Bytes wireFirst(40), wireSecond(40);
    scramble(key, first.data(), wireFirst.data(), 40);
    scramble(key, second.data(), wireSecond.data(), 40);
    EXPECT_EQ(wireFirst, wireSecond) << "same payload, same frame bytes";

    // Unscrambled as two frames the bytes come back; taken as one stream they do not.
    Bytes joined = wireFirst;
    joined.insert(joined.end(), wireSecond.begin(), wireSecond.end());
    Bytes asOne(joined.size());
    unscramble(key, joined.data(), asOne.data(), joined.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), asOne.begin()));
    EXPECT_FALSE(std::equal(second.begin(), second.end(), asOne.begin() + 40));
}

// The unscrambler works in blocks with a byte-at-a-time tail, so every length around the block
// edges, every start alignment, both in place and into a separate buffer, must give exactly
// what the byte rule gives. Random wire bytes reach lane values a counting pattern never does.
TEST(ScramblerTest, UnscrambleEqualsTheByteRuleForAnyLengthAlignmentAndBuffer) {
    std::mt19937 random(20240611);
    auto randomHalf = [&] { return static_cast<uint16_t>(random() & 0xFFFF); };
    const ScramblerKey keys[] = {
        shippedKey(),
        {0x1234, 0, 0x9876},  // multiplier 0: the state is the addend after every byte
        {0x8001, 1, 0x0203},  // multiplier 1: the state only adds
        {0xFFFF, 0xFFFF, 0xFFFF},
        {0x4321, 0x6A5B, 0},       // no addend
        {0x0100, 0x8000, 0x0001},  // an even multiplier: its powers reach 0 mod 2^16
        {randomHalf(), randomHalf(), randomHalf()},
        {randomHalf(), static_cast<uint16_t>(randomHalf() | 1), randomHalf()},
    };
    std::vector<size_t> lengths;
    for (size_t len = 0; len <= 100; ++len) {
        lengths.push_back(len);
    }
    lengths.insert(lengths.end(), {size_t{20000}, size_t{65535}});

    constexpr size_t kMaxOffset = 15;
    Bytes wire(65535 + kMaxOffset);
    for (uint8_t& byte : wire) {
        byte = static_cast<uint8_t>(random());
    }
    for (const ScramblerKey& key : keys) {
        for (size_t len : lengths) {
            for (size_t offset = 0; offset <= kMaxOffset; ++offset) {
                const uint8_t* source = wire.data() + offset;
                const Bytes expected = referenceUnscramble(key, source, len);
                const size_t outOffset = (offset * 7 + 3) % (kMaxOffset + 1);

                Bytes separate(len + kMaxOffset + 1, 0xA5);
                unscramble(key, source, separate.data() + outOffset, len);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(),
                                       separate.begin() + static_cast<ptrdiff_t>(outOffset)))
                    << "key " << key.initial << "/" << key.multiplier << "/" << key.addend
                    << ", length " << len << ", offsets " << offset << "->" << outOffset;
                const auto untouched = [](uint8_t byte) { return byte == 0xA5; };
                ASSERT_TRUE(std::all_of(separate.begin(),
                                        separate.begin() + static_cast<ptrdiff_t>(outOffset),
                                        untouched) &&
                            std::all_of(separate.begin() + static_cast<ptrdiff_t>(outOffset + len),
                                        separate.end(), untouched))
                    << "written outside the payload, length " << len;

                Bytes inPlace(wire.begin(), wire.begin() + static_cast<ptrdiff_t>(offset + len));
                unscramble(key, inPlace.data() + offset, inPlace.data() + offset, len);
                ASSERT_TRUE(std::equal(expected.begin(), expected.end(),
                                       inPlace.begin() + static_cast<ptrdiff_t>(offset)))
                    << "in place, key " << key.initial << "/" << key.multiplier << "/" << key.addend
                    << ", length " << len << ", offset " << offset;
            }
        }
    }
}

}  // namespace
