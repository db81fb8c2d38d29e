#include "engine/render/image.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "engine/base/log.h"

namespace engine {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint8_t kJpegSignature[3] = {0xff, 0xd8, 0xff};
// A progressive JPEG may carry many tiny scans, each costing a pass over the picture.
constexpr int kMaxJpegScans = 256;

bool withinLimits(uint64_t width, uint64_t height, const ImageLimits& limits) {
    return width > 0 && height > 0 && width <= static_cast<uint64_t>(limits.maxSide) &&
           height <= static_cast<uint64_t>(limits.maxSide) && width * height <= limits.maxPixels;
}

// ---- PNG: libpng's simplified API does its own error recovery -------------------------------

std::optional<Image> decodePng(const uint8_t* data, size_t size, const ImageLimits& limits) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        log("decodeImage: bad PNG header: %s", png.message);
        return std::nullopt;
    }
    if (!withinLimits(png.width, png.height, limits)) {
        log("decodeImage: PNG of %u x %u refused (too large)", png.width, png.height);
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        log("decodeImage: corrupt PNG: %s", png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

// ---- JPEG: libjpeg reports errors by longjmp --------------------------------------------------
//
// Only plain C objects live in the frame that calls setjmp, so jumping back skips no
// destructor; the pixel vector belongs to the caller.

struct JpegErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegErrorExit(j_common_ptr cinfo) {
    auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    manager->base.format_message(cinfo, manager->message);
    std::longjmp(manager->jump, 1);
}

// libjpeg only warns about truncated or corrupt data and fills the rest with grey; a picture
// from the network with damage in it is refused instead.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0) {
        jpegErrorExit(cinfo);
    }
}

void jpegProgress(j_common_ptr cinfo) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decoder->input_scan_number > kMaxJpegScans) {
        auto* manager = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        std::snprintf(manager->message, sizeof manager->message, "more than %d scans",
                      kMaxJpegScans);
        std::longjmp(manager->jump, 1);
    }
}

enum class JpegResult { Ok, Corrupt, TooLarge, Unsupported };

// Fills *image; reads the header, checks the size, then allocates and decodes.
JpegResult decodeJpegInto(const uint8_t* data, size_t size, const ImageLimits& limits, Image* image,
                          JpegErrorManager* errors) {
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof cinfo);
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof progress);
    cinfo.err = jpeg_std_error(&errors->base);
    errors->base.error_exit = jpegErrorExit;
    errors->base.emit_message = jpegEmitMessage;
    errors->message[0] = '\0';
    if (setjmp(errors->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegResult::Corrupt;
    }
    jpeg_create_decompress(&cinfo);
    progress.progress_monitor = jpegProgress;
    cinfo.progress = &progress;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!withinLimits(cinfo.image_width, cinfo.image_height, limits)) {
        std::snprintf(errors->message, sizeof errors->message, "%u x %u", cinfo.image_width,
                      cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return JpegResult::TooLarge;
    }
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&cinfo);
        return JpegResult::Unsupported;
    }
    cinfo.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    image->width = static_cast<int>(cinfo.output_width);
    image->height = static_cast<int>(cinfo.output_height);
    const size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
    image->pixels.resize(stride * cinfo.output_height);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->pixels.data() + stride * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegResult::Ok;
}

std::optional<Image> decodeJpeg(const uint8_t* data, size_t size, const ImageLimits& limits) {
    Image image;
    JpegErrorManager errors;
    switch (decodeJpegInto(data, size, limits, &image, &errors)) {
        case JpegResult::Ok:
            return image;
        case JpegResult::TooLarge:
            log("decodeImage: JPEG of %s refused (too large)", errors.message);
            break;
        case JpegResult::Unsupported:
            log("decodeImage: CMYK JPEG not supported");
            break;
        case JpegResult::Corrupt:
            log("decodeImage: corrupt JPEG: %s", errors.message);
            break;
    }
    return std::nullopt;
}

}  // namespace

uint32_t Image::rgbaAt(int x, int y) const {
    const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 4;
    return (uint32_t{pixels[offset]} << 24) | (uint32_t{pixels[offset + 1]} << 16) |
           (uint32_t{pixels[offset + 2]} << 8) | uint32_t{pixels[offset + 3]};
}

ImageFormat detectImageFormat(const uint8_t* data, size_t size) {
    if (data && size >= sizeof kPngSignature &&
        std::memcmp(data, kPngSignature, sizeof kPngSignature) == 0) {
        return ImageFormat::Png;
    }
    if (data && size >= sizeof kJpegSignature &&
        std::memcmp(data, kJpegSignature, sizeof kJpegSignature) == 0) {
        return ImageFormat::Jpeg;
    }
    return ImageFormat::Unknown;
}

std::optional<Image> decodeImage(const uint8_t* data, size_t size, const ImageLimits& limits) {
    switch (detectImageFormat(data, size)) {
        case ImageFormat::Png:
            return decodePng(data, size, limits);
        case ImageFormat::Jpeg:
            return decodeJpeg(data, size, limits);
        case ImageFormat::Unknown:
            break;
    }
    log("decodeImage: neither PNG nor JPEG (%zu bytes)", size);
    return std::nullopt;
}

std::optional<Image> decodeImage(const std::vector<uint8_t>& bytes, const ImageLimits& limits) {
    return decodeImage(bytes.data(), bytes.size(), limits);
}

std::vector<uint8_t> encodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
        return {};
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        return {};
    }
    std::vector<uint8_t> bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        return {};
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace engine
