#pragma once

#include <filesystem>

#include "tools/artgen/canvas.h"

namespace artgen {

// Writes the canvas as an 8-bit RGBA PNG at full compression. No time stamp or other chunk that
// changes between runs is written, so equal canvases give equal files. Throws std::runtime_error.
void writePng(const Canvas& canvas, const std::filesystem::path& path);

}  // namespace artgen
