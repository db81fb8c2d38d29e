#pragma once
// What every fuzz target shares: a reader that takes numbers and byte runs off the fuzzer's
// input (running dry gives zeros, never a fault), and a check that stops the run on a broken
// model, so libFuzzer keeps the input that found it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#define FUZZ_CHECK(cond)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "%s:%d: model check failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (0)

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool empty() const { return pos_ >= size_; }
    size_t remaining() const { return empty() ? 0 : size_ - pos_; }

    uint8_t byte() { return empty() ? 0 : data_[pos_++]; }
    uint16_t u16() { return static_cast<uint16_t>(byte() | (byte() << 8)); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }

    // Up to `len` bytes (fewer when the input runs out), in place: valid while the input is.
    std::span<const uint8_t> view(size_t len) {
        const size_t n = len < remaining() ? len : remaining();
        const std::span<const uint8_t> out(data_ + pos_, n);
        pos_ += n;
        return out;
    }
    // The same bytes, copied.
    std::vector<uint8_t> bytes(size_t len) {
        const std::span<const uint8_t> b = view(len);
        return {b.begin(), b.end()};
    }
    std::vector<uint8_t> rest() { return bytes(remaining()); }
    std::string text(size_t len) {
        const std::span<const uint8_t> b = view(len);
        return {b.begin(), b.end()};
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

}  // namespace fuzz
