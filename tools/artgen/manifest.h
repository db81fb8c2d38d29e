#pragma once

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace artgen {

// How a placeholder is drawn (or, for sounds, written).
enum class Kind {
    Background,
    Button,
    Box,
    Cover,
    Mark,
    Chip,
    Digit,
    Avatar,
    Card,
    Sound,        // a short silent WAV
    Effect,       // a synthesised effect; the label names its style (sound_synth.h)
    MaleVoice,    // the label spoken by the speech synthesiser's male voice
    FemaleVoice,  // and by its female voice
    Felt,         // a card table seen from above
    Room,         // a table's room: a felt table with its rail, filling the screen
};

// The kinds written as WAV files rather than pictures.
constexpr bool isSoundKind(Kind kind) {
    return kind == Kind::Sound || kind == Kind::Effect || kind == Kind::MaleVoice ||
           kind == Kind::FemaleVoice;
}

struct Size {
    int w = 0;
    int h = 0;
};

// One file or sheet frame, with its pattern already expanded. index is the number the pattern
// was expanded with (-1 for a plain name); cards and digits draw from it.
struct Item {
    Kind kind = Kind::Box;
    std::string name;
    int index = -1;
    Size size;          // 0 x 0: the kind's default
    std::string label;  // empty: the kind's default
    int line = 0;
};

struct Sheet {
    std::string name;     // the ".plist" path the client adds to the sprite-frame cache
    std::string picture;  // the packed picture, relative to the sheet's folder
    std::vector<Item> frames;
    int line = 0;

    std::string picturePath() const;  // the picture's path relative to the output root
};

struct Manifest {
    std::vector<Item> files;  // loose pictures and sounds
    std::vector<Sheet> sheets;

    // Every path the generator writes, relative to the output root, in manifest order.
    std::vector<std::string> outputs() const;
};

class ManifestError : public std::runtime_error {
public:
    ManifestError(int line, const std::string& what);
    int line() const { return line_; }

private:
    int line_;
};

// Reads the manifest: one entry a line, `kind[:WxH] name [first-last] [label]`, where name may
// hold one %d or %0Nd expanded over the range and label may hold {n} for the number. Frames of a
// sheet sit between `sheet <name>.plist <picture>.png` and `end`. '#' starts a comment line.
// Throws ManifestError for anything it cannot use, naming the line.
Manifest parseManifest(std::istream& in);

const char* kindName(Kind kind);

}  // namespace artgen
