#include "net/scrambler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The state is kept in uint32 and never masked: only its low 16 bits matter, and those come
// out of unsigned add and multiply the same whatever the high bits hold. (A uint16 times a
// uint16 would be promoted to signed int and could overflow.)

void scramble(const ScramblerKey& key, const uint8_t* in, uint8_t* out, size_t len) {
    const uint32_t multiplier = key.multiplier;
    const uint32_t addend = key.addend;
    uint32_t state = key.initial;
    for (size_t i = 0; i < len; ++i) {
        const uint8_t wire = static_cast<uint8_t>(in[i] ^ (state >> 8));
        out[i] = wire;
        state = (state + wire) * multiplier + addend;
    }
}

namespace {

void unscrambleBytes(uint32_t& state, uint32_t multiplier, uint32_t addend, const uint8_t* in,
                     uint8_t* out, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        const uint8_t wire = in[i];  // read before writing: in and out may be the same byte
        out[i] = static_cast<uint8_t>(wire ^ (state >> 8));
        state = (state + wire) * multiplier + addend;
    }
}

// The wire bytes are known in advance, so the recurrence s' = s * m + (c * m + a) can jump
// four bytes at a time (s4 = s * m^4 + ...), which takes the multiply latency of three of every
// four bytes off the critical path: about 1.4 times the plain loop's speed. This is the path
// for machines without 16-bit vector lanes, and for the last few bytes of a frame.
void unscrambleJumping(uint32_t& state, uint32_t multiplier, uint32_t addend, const uint8_t* in,
                       uint8_t* out, size_t len) {
    const uint32_t m1 = multiplier;
    const uint32_t m2 = m1 * m1;
    const uint32_t m3 = m2 * m1;
    const uint32_t m4 = m3 * m1;
    size_t i = 0;
    for (; i + 4 <= len; i += 4) {
        // Read all four before writing: in and out may be the same bytes.
        const uint8_t c0 = in[i], c1 = in[i + 1], c2 = in[i + 2], c3 = in[i + 3];
        const uint32_t d0 = c0 * m1 + addend;
        const uint32_t d1 = c1 * m1 + addend;
        const uint32_t d2 = c2 * m1 + addend;
        const uint32_t d3 = c3 * m1 + addend;
        const uint32_t s1 = state * m1 + d0;
        const uint32_t s2 = s1 * m1 + d1;
        const uint32_t s3 = s2 * m1 + d2;
        out[i] = static_cast<uint8_t>(c0 ^ (state >> 8));
        out[i + 1] = static_cast<uint8_t>(c1 ^ (s1 >> 8));
        out[i + 2] = static_cast<uint8_t>(c2 ^ (s2 >> 8));
        out[i + 3] = static_cast<uint8_t>(c3 ^ (s3 >> 8));
        state = state * m4 + (d0 * m3 + d1 * m2 + d2 * m1 + d3);
    }
    unscrambleBytes(state, m1, addend, in + i, out + i, len - i);
}

#if defined(__SSE2__)

constexpr size_t kBlockSize = 16;

// Sixteen bytes per step in 16-bit lanes, which wrap exactly as the state does. The block is
// split into its even and odd bytes (lane k holds byte 2k or byte 2k + 1). With
// e_i = c_i * m + a the state follows s_{i+1} = m * s_i + e_i, so two bytes at a time
// s_{2k+2} = m^2 * s_{2k} + f_k with f_k = m * e_{2k} + e_{2k+1}. Then
// s_{2k} = m^(2k) * s_0 + F_{k-1}, where F_k = sum over j <= k of m^(2(k-j)) * f_j is a prefix
// scan of three shift-multiply-add steps, and each odd state is one step past its even one.
// Only s_0 carries from block to block (s_0' = m^16 * s_0 + F_7): one multiply and one add of
// latency per sixteen bytes. Measured on 20000-byte frames: about four times the four-byte jump.
class BlockUnscrambler {
public:
    BlockUnscrambler(uint32_t multiplier, uint32_t addend) {
        uint16_t evenPower[9];  // m^0, m^2, .. m^16
        const uint32_t square = multiplier * multiplier;
        uint32_t p = 1;
        for (uint16_t& power : evenPower) {
            power = static_cast<uint16_t>(p);
            p *= square;
        }
        m1_ = splat(static_cast<uint16_t>(multiplier));
        m2_ = splat(evenPower[1]);
        m4_ = splat(evenPower[2]);
        m8_ = splat(evenPower[4]);
        m16_ = splat(evenPower[8]);
        addend_ = splat(static_cast<uint16_t>(addend));
        evenPowers_ =
            _mm_setr_epi16(static_cast<short>(evenPower[0]), static_cast<short>(evenPower[1]),
                           static_cast<short>(evenPower[2]), static_cast<short>(evenPower[3]),
                           static_cast<short>(evenPower[4]), static_cast<short>(evenPower[5]),
                           static_cast<short>(evenPower[6]), static_cast<short>(evenPower[7]));
    }

    // Unscrambles len / 16 whole blocks, advancing `state`; returns the bytes done.
    size_t run(uint32_t& state, const uint8_t* in, uint8_t* out, size_t len) const {
        const __m128i lowByte = _mm_set1_epi16(0x00FF);
        __m128i start = splat(static_cast<uint16_t>(state));
        size_t i = 0;
        for (; i + kBlockSize <= len; i += kBlockSize) {
            // One load before the store: in and out may be the same bytes.
            const __m128i wire = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            const __m128i evenTerms = stepTerms(_mm_and_si128(wire, lowByte));
            const __m128i oddTerms = stepTerms(_mm_srli_epi16(wire, 8));
            const __m128i pairScan =
                prefixScan(_mm_add_epi16(_mm_mullo_epi16(m1_, evenTerms), oddTerms));

            const __m128i evenStates =
                _mm_add_epi16(_mm_mullo_epi16(evenPowers_, start), _mm_slli_si128(pairScan, 2));
            const __m128i oddStates = _mm_add_epi16(_mm_mullo_epi16(m1_, evenStates), evenTerms);
            start = _mm_add_epi16(_mm_mullo_epi16(m16_, start), broadcastLastLane(pairScan));

            // Each state's high byte lands on the byte it unscrambles.
            const __m128i keystream =
                _mm_or_si128(_mm_srli_epi16(evenStates, 8), _mm_andnot_si128(lowByte, oddStates));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(wire, keystream));
        }
        state = static_cast<uint16_t>(_mm_cvtsi128_si32(start));
        return i;
    }

private:
    static __m128i splat(uint16_t value) { return _mm_set1_epi16(static_cast<short>(value)); }

    static __m128i broadcastLastLane(__m128i v) {
        const __m128i high = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 3, 3, 3));
        return _mm_unpackhi_epi64(high, high);
    }

    // e_i = c_i * m + a
    __m128i stepTerms(__m128i wire) const {
        return _mm_add_epi16(_mm_mullo_epi16(wire, m1_), addend_);
    }

    // Lane k becomes sum over j <= k of m^(2(k-j)) * f_j.
    __m128i prefixScan(__m128i f) const {
        f = _mm_add_epi16(f, _mm_mullo_epi16(m2_, _mm_slli_si128(f, 2)));
        f = _mm_add_epi16(f, _mm_mullo_epi16(m4_, _mm_slli_si128(f, 4)));
        f = _mm_add_epi16(f, _mm_mullo_epi16(m8_, _mm_slli_si128(f, 8)));
        return f;
    }

    __m128i m1_, m2_, m4_, m8_, m16_, addend_;
    __m128i evenPowers_;  // m^0, m^2, .. m^14
};

#endif

}  // namespace

// The receive path's hot loop: every frame the client reads goes through here.
void unscramble(const ScramblerKey& key, const uint8_t* in, uint8_t* out, size_t len) {
    uint32_t state = key.initial;
    size_t done = 0;
#if defined(__SSE2__)
    if (len >= kBlockSize) {
        done = BlockUnscrambler(key.multiplier, key.addend).run(state, in, out, len);
    }
#endif
    unscrambleJumping(state, key.multiplier, key.addend, in + done, out + done, len - done);
}
