#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace artgen {

// A short silent sound: 16-bit mono PCM at 22050 Hz, 0.05 s. Enough for a preload or a play
// call to find a real, decodable file.
std::vector<uint8_t> silentWav();

void writeWav(const std::filesystem::path& path);

}  // namespace artgen
