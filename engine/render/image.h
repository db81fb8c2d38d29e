#pragma once
// Decoded pictures. decodeImage() takes PNG or JPEG bytes (from a file or from the network),
// told apart by their signature, and returns RGBA8 pixels. The size a header declares is
// checked against a cap before any pixel memory is allocated, so a tiny file claiming a huge
// picture costs nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // RGBA8, row after row, width * height * 4 bytes

    // The pixel at (x, y) as 0xRRGGBBAA; (x, y) must be inside the picture.
    uint32_t rgbaAt(int x, int y) const;
};

enum class ImageFormat { Unknown, Png, Jpeg };

struct ImageLimits {
    int maxSide = 4096;                      // widest or tallest side accepted
    uint64_t maxPixels = 16u * 1024 * 1024;  // width * height accepted
};

ImageFormat detectImageFormat(const uint8_t* data, size_t size);

// Nothing when the bytes are not a PNG or JPEG, are truncated or corrupt, or the picture is
// larger than the limits.
std::optional<Image> decodeImage(const uint8_t* data, size_t size, const ImageLimits& limits = {});
std::optional<Image> decodeImage(const std::vector<uint8_t>& bytes, const ImageLimits& limits = {});

// A PNG of the picture (RGBA8); empty when the picture is malformed (pixels of the wrong size).
std::vector<uint8_t> encodePng(const Image& image);

}  // namespace engine
