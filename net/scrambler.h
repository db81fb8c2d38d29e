#pragma once
// The payload scrambler shared with the server. A 16-bit state starts at `initial` for every
// frame; each byte is XORed with the state's high byte, and the state then advances with the
// byte as it travels on the wire, so both directions advance identically and unscrambling can
// run in place. The three constants are settings of the edition (resources/editions.json).

#include <cstddef>
#include <cstdint>

struct ScramblerKey {
    uint16_t initial;
    uint16_t multiplier;
    uint16_t addend;
};

// `in` and `out` may be the same buffer (or not overlap at all).
void scramble(const ScramblerKey& key, const uint8_t* in, uint8_t* out, size_t len);
void unscramble(const ScramblerKey& key, const uint8_t* in, uint8_t* out, size_t len);
