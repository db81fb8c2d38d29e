#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace artgen {

// A short silent sound: 16-bit mono PCM at 22050 Hz, 0.05 s. Enough for a preload or a play
// call to find a real, decodable file.
std::vector<uint8_t> silentWav();

void writeWav(const std::filesystem::path& path);

// 16-bit mono PCM of the given samples.
std::vector<uint8_t> pcmWav(const std::vector<int16_t>& samples, uint32_t sampleRate);
void writeWav(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace artgen
