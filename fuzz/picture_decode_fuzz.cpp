// Picture decoding on any bytes, with small limits so a claimed size is checked quickly. A
// picture that decodes has the pixels its size says, within the limits, and survives a PNG
// round trip unchanged.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/image.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const engine::ImageLimits limits{.maxSide = 256, .maxPixels = 256 * 256};
    (void)engine::detectImageFormat(data, size);
    const std::optional<engine::Image> image = engine::decodeImage(data, size, limits);
    if (!image) {
        return 0;
    }
    FUZZ_CHECK(image->width > 0 && image->height > 0);
    FUZZ_CHECK(image->width <= limits.maxSide && image->height <= limits.maxSide);
    FUZZ_CHECK(image->pixels.size() == static_cast<size_t>(image->width) * image->height * 4);
    const std::vector<uint8_t> png = engine::encodePng(*image);
    const std::optional<engine::Image> again = engine::decodeImage(png, limits);
    FUZZ_CHECK(again && again->width == image->width && again->height == image->height);
    FUZZ_CHECK(again->pixels == image->pixels);
    return 0;
}
