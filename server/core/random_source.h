#pragma once
// Where the server takes randomness: logon challenges now, shuffles later. The running server
// draws from the operating system's CSPRNG; tests draw from a seeded generator, so a shuffle
// can be replayed exactly.

#include <cstdint>
#include <random>
#include <span>

namespace pelora::server {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills every byte. Throws std::runtime_error when no randomness can be had.
    virtual void fill(std::span<std::uint8_t> bytes) = 0;

    // Uniform in [0, bound), without the bias of a plain modulo; bound must be at least 1.
    std::uint32_t below(std::uint32_t bound);
};

// OpenSSL's RAND_bytes: unpredictable, for everything a player must not guess.
class CryptoRandomSource final : public RandomSource {
public:
    void fill(std::span<std::uint8_t> bytes) override;
};

// The generator the command-line server runs on. Safe to use from any thread.
RandomSource& cryptoRandomSource();

// The same seed gives the same bytes on every machine (the 64-bit Mersenne Twister is fixed
// by the standard). For tests only: anyone who learns the seed knows every byte.
class SeededRandomSource final : public RandomSource {
public:
    explicit SeededRandomSource(std::uint64_t seed) : engine_(seed) {}
    void fill(std::span<std::uint8_t> bytes) override;

private:
    std::mt19937_64 engine_;
};

}  // namespace pelora::server
