/*
 * Builds WAV data in memory and writes it to disk as a separate step. pcmWav lays down the header
 * field by field through the put helpers, low byte first, and then the samples; silentWav passes
 * it zeros.
 */
#include "tools/artgen/wav_writer.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace artgen {
namespace {

constexpr uint32_t kSampleRate = 22050;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;
// Integer division gives 1102 samples, just under 0.05 s.
constexpr uint32_t kSamples = kSampleRate / 20;

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The parameter accepts only arrays of five chars, so a tag literal must have four letters; its
// closing null is not written.
void putTag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

std::vector<uint8_t> silentWav() {
    return pcmWav(std::vector<int16_t>(kSamples, 0), kSampleRate);
}

std::vector<uint8_t> pcmWav(const std::vector<int16_t>& samples, uint32_t sampleRate) {
    constexpr uint16_t blockAlign = kChannels * kBitsPerSample / 8;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * blockAlign);
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // Counts the bytes after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data tag
    // and size, then the samples. The silent sound gives 36 + 2204 = 2240.
    put32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, kChannels);
    put32(out, sampleRate);
    put32(out, sampleRate * blockAlign);
    put16(out, blockAlign);
    put16(out, kBitsPerSample);
    putTag(out, "data");
    put32(out, dataBytes);
    for (int16_t sample : samples) put16(out, static_cast<uint16_t>(sample));
    return out;
}

void writeWav(const std::filesystem::path& path) {
    writeWav(path, silentWav());
}

void writeWav(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace artgen
