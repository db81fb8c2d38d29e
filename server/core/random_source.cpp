/*
 * Turns raw random bytes into bounded numbers and supplies two byte sources, OpenSSL's and a
 * seeded generator. Drawing below a bound goes through the virtual fill, so both sources share the
 * same arithmetic. One process-wide OpenSSL source is handed out by reference.
 */
#include "server/core/random_source.h"

#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace pelora::server {

std::uint32_t RandomSource::below(std::uint32_t bound) {
    if (bound == 0) {
        throw std::invalid_argument("RandomSource::below needs a bound of at least 1");
    }
    // Draws that fall in the last, partial run of `bound` values are thrown back, so every
    // result is equally likely.
    constexpr std::uint64_t kRange = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
    // For a bound of 52, 2^32 leaves a remainder of 48, so usable is 4,294,967,248 and the top 48
    // draws are repeated. A power of two leaves no remainder and rejects nothing.
    const std::uint64_t usable = kRange - kRange % bound;
    for (;;) {
        std::uint8_t bytes[4];
        fill(bytes);
        // Assembled lowest byte first by shifts, so a seeded replay does not depend on the
        // machine's byte order.
        const std::uint64_t draw = std::uint64_t{bytes[0]} | std::uint64_t{bytes[1]} << 8 |
                                   std::uint64_t{bytes[2]} << 16 | std::uint64_t{bytes[3]} << 24;
        if (draw < usable) {
            return static_cast<std::uint32_t>(draw % bound);
        }
    }
}

void CryptoRandomSource::fill(std::span<std::uint8_t> bytes) {
    // RAND_bytes takes an int count; ask in pieces that fit.
    constexpr std::size_t kPiece = 1 << 20;
    for (std::size_t done = 0; done < bytes.size(); done += kPiece) {
        const std::size_t count = std::min(kPiece, bytes.size() - done);
        if (RAND_bytes(bytes.data() + done, static_cast<int>(count)) != 1) {
            throw std::runtime_error("the random generator failed");
        }
    }
}

RandomSource& cryptoRandomSource() {
    static CryptoRandomSource source;
    return source;
}

void SeededRandomSource::fill(std::span<std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // A fill starts on a new word and drops what is left of its last one: 13 bytes use two
        // words, and two smaller fills can differ from one large fill.
        std::uint64_t word = engine_();
        for (int b = 0; b < 8 && i < bytes.size(); ++b, ++i) {
            bytes[i] = static_cast<std::uint8_t>(word & 0xFF);
            word >>= 8;
        }
    }
}

}  // namespace pelora::server
