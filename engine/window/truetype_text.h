#pragma once
// The window's text faces: TrueType fonts drawn through SDL2_ttf. The texts of the shipped
// editions are Cyrillic, Hangul, Chinese and Vietnamese, which no single face covers well, so
// several faces are kept in preference order and each code point is drawn with the first face
// that has a glyph for it (a Latin face first, a CJK fallback after it). A line is drawn one run
// of a single face at a time, the runs sharing one baseline.
//
// The pictures are white with the glyph coverage as alpha, so the renderer tints them to the
// widget's colour and can cache one picture per text and size whatever its colour.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/window/bitmap_font.h"

struct _TTF_Font;

namespace engine {

// The font files to try, in preference order: the colon-separated list in PELORA_FONTS when
// that is set and not empty, else the standard Debian places of DejaVu Sans and the two Droid
// Sans Fallback faces.
std::vector<std::string> textFontPaths();

class TrueTypeText {
public:
    // Opens each file that opens (others are logged and skipped); null when none does.
    static std::unique_ptr<TrueTypeText> open(const std::vector<std::string>& paths);
    ~TrueTypeText();
    TrueTypeText(const TrueTypeText&) = delete;
    TrueTypeText& operator=(const TrueTypeText&) = delete;

    size_t faceCount() const { return faces_.size(); }
    // The file a face was opened from.
    const std::string& facePath(size_t face) const { return faces_[face].path; }

    // The first face with a glyph for the code point; the first face (whose missing-glyph
    // shape then shows) when none has one.
    size_t faceFor(char32_t codePoint) const;
    // Whether any face has a glyph for the code point.
    bool hasGlyph(char32_t codePoint) const;

    // A line cut into runs of one face each. A combining mark stays in the run of the letter
    // it sits on when that face has it, so an accent is never drawn apart from its letter; a
    // space stays in the run it is in, so a Korean sentence is one run.
    struct Run {
        size_t face = 0;
        std::u32string text;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> splitRuns(std::u32string_view line) const;

    // A picture of the text at `pixelSize` pixels to the em: white, coverage in alpha, RGBA8;
    // '\n' starts a new line. Width and height are 0 for a text with nothing to draw. A picture
    // wider or taller than kMaxPictureSide is cut there.
    static constexpr int kMaxPictureSide = 4096;
    GlyphBitmap rasterize(std::string_view utf8, int pixelSize);

private:
    struct Face {
        std::string path;
        _TTF_Font* font = nullptr;
    };
    TrueTypeText() = default;
    bool setSize(int pixelSize);

    std::vector<Face> faces_;
    int size_ = 0;
};

}  // namespace engine
