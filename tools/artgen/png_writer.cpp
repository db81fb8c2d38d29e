/*
 * Saves a canvas as a PNG through libpng. writePng opens the file, sets up libpng's structures and
 * a table of row pointers, then writes the picture in one call. An error inside libpng goes to
 * onPngError, which stores the message and jumps back into writePng, where the structures are
 * freed and the message becomes an exception.
 */
#include "tools/artgen/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace artgen {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    // libpng needs this not to return: jump back to writePng, which frees and throws.
    auto* error = static_cast<std::string*>(png_get_error_ptr(png));
    *error = message;
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

void writePng(const Canvas& canvas, const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot write " + path.string());

    std::string error;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, onPngError, onPngWarning);
    if (!png)
        throw std::runtime_error("libpng: out of memory");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }

    // The table points into the canvas and copies nothing: at width 100, row 2 starts at byte 800.
    // Like the file and the error text, it is created before setjmp, so the jump back skips no
    // destructor.
    std::vector<png_bytep> rows(static_cast<size_t>(canvas.height()));
    for (int y = 0; y < canvas.height(); ++y)
        rows[y] =
            const_cast<png_bytep>(&canvas.pixels()[static_cast<size_t>(y) * canvas.width() * 4]);

    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng: " + error + " writing " + path.string());
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);

    // FileCloser drops the result of fclose, so buffered bytes are flushed here, where a full disk
    // can still be reported.
    if (std::fflush(file.get()) != 0)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace artgen
