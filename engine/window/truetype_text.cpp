#include "engine/window/truetype_text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"

namespace engine {
namespace {

// Debian's places. The "Full" Droid face lacks nearly all of Hangul; its companion in the same
// package has every syllable, so it comes first and the Full face only fills what it lacks.
constexpr const char* kStandardFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
};

// The size faces are opened at; every picture sets its own.
constexpr int kOpeningSize = 16;

// Accents and tone marks that are written after their letter (the main combining blocks).
// Like spaces, they keep the face of the run they are in when it has them.
bool isCombiningMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) ||
           (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

void appendUtf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string toUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char32_t c : text) {
        appendUtf8(out, c);
    }
    return out;
}

// Tabs and other control characters would show as missing-glyph boxes: they take a space.
std::u32string printable(std::u32string line) {
    for (char32_t& c : line) {
        if (c < 0x20 || c == 0x7F) {
            c = U' ';
        }
    }
    return line;
}

// ORs the coverage of a rendered run into the picture at (left, top), cut at its edges.
void stampCoverage(GlyphBitmap& picture, SDL_Surface* run, int left, int top) {
    SDL_Surface* argb = run->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? run
                            : SDL_ConvertSurfaceFormat(run, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) {
        return;
    }
    if (SDL_LockSurface(argb) == 0) {
        const int rows = std::min(argb->h, picture.height - top);
        const int columns = std::min(argb->w, picture.width - left);
        for (int y = std::max(0, -top); y < rows; ++y) {
            const auto* source = static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch;
            for (int x = std::max(0, -left); x < columns; ++x) {
                uint32_t pixel = 0;
                std::memcpy(&pixel, source + x * 4, 4);
                const auto alpha = static_cast<uint8_t>(pixel >> 24);
                const size_t at =
                    (static_cast<size_t>(top + y) * picture.width + static_cast<size_t>(left + x)) *
                        4 +
                    3;
                picture.pixels[at] = std::max(picture.pixels[at], alpha);
            }
        }
        SDL_UnlockSurface(argb);
    }
    if (argb != run) {
        SDL_FreeSurface(argb);
    }
}

}  // namespace

std::vector<std::string> textFontPaths() {
    std::vector<std::string> paths;
    const char* listed = std::getenv("PELORA_FONTS");
    if (listed && *listed) {
        std::string_view rest = listed;
        while (!rest.empty()) {
            const size_t colon = rest.find(':');
            const std::string_view path = rest.substr(0, colon);
            if (!path.empty()) {
                paths.emplace_back(path);
            }
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
        return paths;
    }
    return {std::begin(kStandardFontPaths), std::end(kStandardFontPaths)};
}

std::unique_ptr<TrueTypeText> TrueTypeText::open(const std::vector<std::string>& paths) {
    if (TTF_Init() != 0) {
        log("Text: no TrueType engine: %s", TTF_GetError());
        return nullptr;
    }
    // From here the destructor pairs the TTF_Init with its TTF_Quit.
    std::unique_ptr<TrueTypeText> self(new TrueTypeText());
    for (const std::string& path : paths) {
        TTF_Font* font = TTF_OpenFont(path.c_str(), kOpeningSize);
        if (!font) {
            log("Text: cannot open font \"%s\": %s", path.c_str(), TTF_GetError());
            continue;
        }
        self->faces_.push_back({path, font});
    }
    if (self->faces_.empty()) {
        return nullptr;
    }
    self->size_ = kOpeningSize;
    return self;
}

TrueTypeText::~TrueTypeText() {
    for (Face& face : faces_) {
        TTF_CloseFont(face.font);
    }
    TTF_Quit();
}

size_t TrueTypeText::faceFor(char32_t codePoint) const {
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (TTF_GlyphIsProvided32(faces_[i].font, codePoint)) {
            return i;
        }
    }
    return 0;
}

bool TrueTypeText::hasGlyph(char32_t codePoint) const {
    return std::any_of(faces_.begin(), faces_.end(), [codePoint](const Face& face) {
        return TTF_GlyphIsProvided32(face.font, codePoint) != 0;
    });
}

std::vector<TrueTypeText::Run> TrueTypeText::splitRuns(std::u32string_view line) const {
    std::vector<Run> runs;
    for (char32_t c : line) {
        size_t face = faceFor(c);
        if (!runs.empty() && (isCombiningMark(c) || c == U' ') &&
            TTF_GlyphIsProvided32(faces_[runs.back().face].font, c)) {
            face = runs.back().face;
        }
        if (runs.empty() || runs.back().face != face) {
            runs.push_back({face, {}});
        }
        runs.back().text.push_back(c);
    }
    return runs;
}

bool TrueTypeText::setSize(int pixelSize) {
    if (pixelSize == size_) {
        return true;
    }
    for (Face& face : faces_) {
        if (TTF_SetFontSize(face.font, pixelSize) != 0) {
            log("Text: cannot size \"%s\" to %d: %s", face.path.c_str(), pixelSize, TTF_GetError());
            size_ = 0;  // the faces may now disagree: size them all again next time
            return false;
        }
    }
    size_ = pixelSize;
    return true;
}

GlyphBitmap TrueTypeText::rasterize(std::string_view utf8, int pixelSize) {
    GlyphBitmap picture;
    if (pixelSize <= 0 || !setSize(pixelSize)) {
        return picture;
    }
    struct RenderedRun {
        SDL_Surface* surface;
        size_t face;
    };
    struct Line {
        std::vector<RenderedRun> runs;
        int width = 0;
    };
    std::vector<Line> lines;
    std::vector<bool> faceUsed(faces_.size(), false);
    const SDL_Color white{255, 255, 255, 255};
    for (const std::u32string& text : splitTextLines(utf8)) {
        Line& line = lines.emplace_back();
        for (const Run& run : splitRuns(printable(text))) {
            SDL_Surface* surface =
                TTF_RenderUTF8_Blended(faces_[run.face].font, toUtf8(run.text).c_str(), white);
            if (!surface) {
                continue;  // too wide for the engine, or nothing it can draw
            }
            line.runs.push_back({surface, run.face});
            line.width += surface->w;
            faceUsed[run.face] = true;
        }
        picture.width = std::max(picture.width, line.width);
    }

    // One line box for the whole text, from the faces it uses, so the runs of every line
    // share a baseline and lines stand at equal distances.
    int ascent = 0, descent = 0, skip = 0;
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (faceUsed[i]) {
            ascent = std::max(ascent, TTF_FontAscent(faces_[i].font));
            descent = std::max(descent, -TTF_FontDescent(faces_[i].font));
            skip = std::max(skip, TTF_FontLineSkip(faces_[i].font));
        }
    }
    const int lineHeight = std::max(ascent + descent, skip);
    if (picture.width > 0 && lineHeight > 0) {
        picture.width = std::min(picture.width, kMaxPictureSide);
        picture.height = std::min(lineHeight * static_cast<int>(lines.size()), kMaxPictureSide);
        picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height * 4, 255);
        for (size_t i = 3; i < picture.pixels.size(); i += 4) {
            picture.pixels[i] = 0;
        }
    } else {
        picture.width = 0;
    }

    for (size_t index = 0; index < lines.size(); ++index) {
        const int baseline = static_cast<int>(index) * lineHeight + ascent;
        int left = 0;
        for (const RenderedRun& run : lines[index].runs) {
            if (picture.width > 0 && left < picture.width && baseline - ascent < picture.height) {
                stampCoverage(picture, run.surface, left,
                              baseline - TTF_FontAscent(faces_[run.face].font));
            }
            left += run.surface->w;
            SDL_FreeSurface(run.surface);
        }
    }
    return picture;
}

}  // namespace engine
