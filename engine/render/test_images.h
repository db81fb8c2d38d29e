#pragma once
// For tests and benchmarks: pictures with known pixels, and their PNG and JPEG encodings.

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/image.h"

namespace engine::testing {

// A picture whose pixels depend on x, y and the seed; noisy = true makes it compress badly
// (slow to decode), like a photo.
inline Image makePicture(int width, int height, uint32_t seed = 1, bool noisy = false) {
    Image image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * width + x) * 4];
            if (noisy) {
                state = state * 1664525u + 1013904223u;
                p[0] = static_cast<uint8_t>(state >> 24);
                p[1] = static_cast<uint8_t>(state >> 16);
                p[2] = static_cast<uint8_t>(state >> 8);
            } else {
                p[0] = static_cast<uint8_t>(x * 7 + seed);
                p[1] = static_cast<uint8_t>(y * 5);
                p[2] = static_cast<uint8_t>((x + y) * 3);
            }
            p[3] = static_cast<uint8_t>(255 - (x % 2) * 100);
        }
    }
    return image;
}

// A baseline JPEG of one flat colour (quality 95), made with libjpeg.
inline std::vector<uint8_t> encodeFlatJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                                           bool grey = false) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * (grey ? 1 : 3));
    for (int x = 0; x < width; ++x) {
        if (grey) {
            row[x] = r;
        } else {
            row[x * 3] = r;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = b;
        }
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

}  // namespace engine::testing
