/*
 * Reads the line-based manifest into loose files and sheets of frames, and refuses bad input with
 * a ManifestError that carries the line number. parseManifest keeps track of the open sheet and of
 * names already used, and hands each entry line to parseEntry, which checks it and expands a
 * number range into one Item per number. Paths are checked here so that the generator can join
 * them to its output folder as they are. Nothing is written while parsing.
 */
#include "tools/artgen/manifest.h"

#include <charconv>
#include <set>
#include <sstream>

#include "tools/artgen/bitmap_font.h"
#include "tools/artgen/sound_synth.h"

namespace artgen {
namespace {

constexpr int kMaxSide = 2048;
// Limits how many items one line can expand to.
constexpr int kMaxRangeCount = 1000;

struct KindEntry {
    const char* word;
    Kind kind;
};

// Read in both directions: parseKind goes from word to kind and kindName from kind to word. A kind
// without an entry here cannot be written in a manifest.
constexpr KindEntry kKinds[] = {
    {"background", Kind::Background},
    {"button", Kind::Button},
    {"box", Kind::Box},
    {"cover", Kind::Cover},
    {"mark", Kind::Mark},
    {"chip", Kind::Chip},
    {"digit", Kind::Digit},
    {"avatar", Kind::Avatar},
    {"card", Kind::Card},
    {"sound", Kind::Sound},
    {"effect", Kind::Effect},
    {"male-voice", Kind::MaleVoice},
    {"female-voice", Kind::FemaleVoice},
    {"felt", Kind::Felt},
    {"room", Kind::Room},
};

// What the speech synthesiser is given: plain words, nothing it could read as markup.
bool isSpeakable(const std::string& words) {
    for (char c : words)
        if (!(c == ' ' || (c >= 'a' && c <= 'z')))
            return false;
    // Empty text and text longer than 64 characters are refused as well.
    return !words.empty() && words.size() <= 64;
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The length test comes first because the unsigned subtraction would wrap for a shorter s.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Succeeds when the whole text is one number that fits an int: "12x", an empty text and an
// overflow all fail. A minus sign is accepted, so callers that need a positive value check for it
// themselves.
bool parseInt(const std::string& text, int& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// Output paths must stay below the output root whatever the manifest says.
void checkRelativePath(const std::string& path, int line) {
    // A leading slash would make the path absolute and so replace the output folder. A trailing
    // one must be caught here, since getline below yields no empty last part for it.
    if (path.empty() || path.front() == '/' || path.back() == '/')
        throw ManifestError(line, "not a relative file path: " + path);
    for (char c : path) {
        // '%' passes because entry names may hold a number pattern; splitPattern deals with it
        // later, and sheet lines refuse it on their own.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == '/' ||
                        c == '%';
        if (!ok)
            throw ManifestError(line, "unexpected character in path: " + path);
    }
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..")
            throw ManifestError(line, "path leaves its folder: " + path);
}

struct Pattern {
    std::string before, after;
    int width = 0;  // minimum digits, zero-padded
    bool hasNumber = false;
};

// Accepts %d and %0Nd with N from 1 to 9. "s_%02d.png" splits into "s_", width 2 and ".png"; a
// name without '%' goes whole into before and leaves hasNumber false.
Pattern splitPattern(const std::string& name, int line) {
    Pattern p;
    const size_t pct = name.find('%');
    if (pct == std::string::npos) {
        p.before = name;
        return p;
    }
    size_t i = pct + 1;
    if (i < name.size() && name[i] == '0') {
        ++i;
        if (i >= name.size() || name[i] < '1' || name[i] > '9')
            throw ManifestError(line, "bad number format in " + name);
        p.width = name[i++] - '0';
    }
    if (i >= name.size() || name[i] != 'd')
        throw ManifestError(line, "bad number format in " + name);
    p.before = name.substr(0, pct);
    p.after = name.substr(i + 1);
    p.hasNumber = true;
    if (p.after.find('%') != std::string::npos)
        throw ManifestError(line, "more than one number in " + name);
    return p;
}

// Pads but does not cut: with width 2, 7 becomes "07" and 123 stays "123". n must not be negative,
// which isRange ensures by allowing digits alone.
std::string formatNumber(int n, int width) {
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return digits;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains from is not
    // replaced again. from must not be empty.
    for (size_t pos = text.find(from); pos != std::string::npos;
         pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// "button:120x40" gives the kind for "button" and sets size to 120 by 40. Without a colon size
// keeps the caller's value, which is how parseEntry tells that none was given.
Kind parseKind(const std::string& word, Size& size, int line) {
    const size_t colon = word.find(':');
    const std::string head = word.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string dims = word.substr(colon + 1);
        const size_t x = dims.find('x');
        if (x == std::string::npos || !parseInt(dims.substr(0, x), size.w) ||
            !parseInt(dims.substr(x + 1), size.h) || size.w < 1 || size.h < 1 ||
            size.w > kMaxSide || size.h > kMaxSide)
            throw ManifestError(line, "bad size in " + word);
    }
    for (const KindEntry& k : kKinds)
        if (head == k.word)
            return k.kind;
    throw ManifestError(line, "unknown kind: " + head);
}

// Digits, one dash, digits: "1-53" is a range, while "-5", "5-" and "1-2-3" are not and stay part
// of the label.
bool isRange(const std::string& token) {
    const size_t dash = token.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == token.size())
        return false;
    for (size_t i = 0; i < token.size(); ++i)
        if (i != dash && (token[i] < '0' || token[i] > '9'))
            return false;
    return true;
}

// Turns one entry line into its items: one for a plain name, one per number for a pattern. rest is
// the text after the name, which still begins with the range if there is one.
std::vector<Item> parseEntry(const std::vector<std::string>& words, const std::string& rest,
                             int line) {
    Item base;
    base.line = line;
    base.kind = parseKind(words[0], base.size, line);
    if (words.size() < 2)
        throw ManifestError(line, "missing name");
    const std::string& name = words[1];
    checkRelativePath(name, line);
    const std::string extension = isSoundKind(base.kind) ? ".wav" : ".png";
    if (!endsWith(name, extension))
        throw ManifestError(line, std::string(kindName(base.kind)) + " must end in " + extension);
    // A width of 0 means no size was given, since parseKind refuses widths below 1.
    if (base.kind == Kind::Sound && (base.size.w || !rest.empty()))
        throw ManifestError(line, "a sound takes no size or label");
    if (isSoundKind(base.kind) && base.kind != Kind::Sound) {
        if (base.size.w)
            throw ManifestError(line, "a sound takes no size");
        if (rest.empty())
            throw ManifestError(line, base.kind == Kind::Effect ? "an effect needs its style"
                                                                : "a voice needs its words");
        if (base.kind == Kind::Effect && !isEffectStyle(rest))
            throw ManifestError(line, "unknown effect style: " + rest);
        // This looks at rest before a range is taken off, so the digits of a range are refused
        // too, and a voice line makes a single file.
        if (base.kind != Kind::Effect && !isSpeakable(rest))
            throw ManifestError(line, "a voice speaks lower-case letters and spaces only");
    }

    const Pattern pattern = splitPattern(name, line);
    // -1 stands for "no range"; a parsed range cannot be negative.
    int first = -1, last = -1;
    std::string label = rest;
    if (words.size() >= 3 && isRange(words[2])) {
        const size_t dash = words[2].find('-');
        // The words are known to be digits, so parseInt fails here on overflow. "0-999" gives 1000
        // items and passes, "0-1000" is refused.
        if (!parseInt(words[2].substr(0, dash), first) ||
            !parseInt(words[2].substr(dash + 1), last) || first > last ||
            last - first >= kMaxRangeCount)
            throw ManifestError(line, "bad range " + words[2]);
        // The range is the first word of what followed the name; the label is what remains.
        const size_t start = label.find_first_not_of(" \t", words[2].size());
        label = start == std::string::npos ? std::string() : label.substr(start);
    }
    // Pattern and range must come together: a pattern without a range has no numbers to fill in,
    // and a range without one would give every item the same name.
    if (pattern.hasNumber != (first >= 0))
        throw ManifestError(
            line, pattern.hasNumber ? "a pattern needs a range" : "a range needs a pattern");
    // "{n}" is replaced by a digit before the glyph check, because its braces are not drawn. Sound
    // labels are not drawn at all and skip the check.
    if (const char missing =
            isSoundKind(base.kind) ? '\0' : font::firstMissingGlyph(replaceAll(label, "{n}", "0")))
        throw ManifestError(line, std::string("no glyph for '") + missing + "' in the label");
    if (base.kind == Kind::Card && (!pattern.hasNumber || first < 1 || last > 53))
        throw ManifestError(line, "a card needs its frame number, 1 to 53");
    if (base.kind == Kind::Digit && !pattern.hasNumber && label.empty())
        throw ManifestError(line, "a digit without a number needs a label");

    std::vector<Item> items;
    if (!pattern.hasNumber) {
        base.name = name;
        base.label = label;
        items.push_back(base);
        return items;
    }
    // The name uses the padded number and the label the plain one: for n = 7, "%02d" gives "07"
    // and "{n}" gives "7".
    for (int n = first; n <= last; ++n) {
        Item item = base;
        item.index = n;
        item.name = pattern.before + formatNumber(n, pattern.width) + pattern.after;
        item.label = replaceAll(label, "{n}", std::to_string(n));
        items.push_back(item);
    }
    return items;
}

std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// What follows the first two words of a line, trimmed.
std::string restAfterTwoWords(const std::string& line) {
    // Works on the raw line, not on the split words, so the spacing inside a label survives: "box
    // a.png Big  Win" gives "Big  Win" with both spaces. A line with fewer than three words gives
    // an empty string.
    size_t pos = 0;
    for (int word = 0; word < 2; ++word) {
        pos = line.find_first_not_of(" \t", pos);
        pos = line.find_first_of(" \t", pos);
        if (pos == std::string::npos)
            return {};
    }
    const size_t start = line.find_first_not_of(" \t", pos);
    if (start == std::string::npos)
        return {};
    const size_t end = line.find_last_not_of(" \t\r");
    return line.substr(start, end - start + 1);
}

}  // namespace

ManifestError::ManifestError(int line, const std::string& what)
    : std::runtime_error("manifest line " + std::to_string(line) + ": " + what), line_(line) {}

const char* kindName(Kind kind) {
    for (const KindEntry& k : kKinds)
        if (k.kind == kind)
            return k.word;
    return "?";
}

// The picture sits beside the sheet: "Room/Cards/cards.plist" with "cards.png" gives
// "Room/Cards/cards.png". The parser refuses a slash in picture.
std::string Sheet::picturePath() const {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? picture : name.substr(0, slash + 1) + picture;
}

std::vector<std::string> Manifest::outputs() const {
    std::vector<std::string> names;
    for (const Item& f : files) names.push_back(f.name);
    for (const Sheet& s : sheets) {
        names.push_back(s.name);
        names.push_back(s.picturePath());
    }
    return names;
}

Manifest parseManifest(std::istream& in) {
    Manifest manifest;
    // Points into manifest.sheets while a sheet is open. Adding another sheet could move the
    // vector's contents, but a sheet line is refused until "end" has cleared the pointer.
    Sheet* open = nullptr;
    std::set<std::string> outputs;
    // Cleared at each sheet line, so a frame name may return in another sheet; outputs holds for
    // the whole manifest, because those names are files.
    std::set<std::string> frameNames;
    auto claimOutput = [&](const std::string& path, int line) {
        if (!outputs.insert(path).second)
            throw ManifestError(line, "written twice: " + path);
    };

    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        // Counted before blank and comment lines are skipped, so errors give the line as an editor
        // shows it.
        ++line;
        const std::vector<std::string> words = splitWords(text);
        if (words.empty() || words[0][0] == '#')
            continue;

        if (words[0] == "sheet") {
            if (open)
                throw ManifestError(line, "sheet inside sheet " + open->name);
            if (words.size() != 3)
                throw ManifestError(line, "sheet needs a name and a picture");
            Sheet sheet{words[1], words[2], {}, line};
            checkRelativePath(sheet.name, line);
            if (!endsWith(sheet.name, ".plist") || sheet.name.find('%') != std::string::npos)
                throw ManifestError(line, "a sheet is a .plist file");
            // A bare file name is required, since picturePath() puts the sheet's own folder in
            // front of it.
            if (!endsWith(sheet.picture, ".png") || sheet.picture.find('/') != std::string::npos ||
                sheet.picture.find('%') != std::string::npos)
                throw ManifestError(line, "a sheet picture is a .png beside the sheet");
            checkRelativePath(sheet.picture, line);
            claimOutput(sheet.name, line);
            claimOutput(sheet.picturePath(), line);
            manifest.sheets.push_back(sheet);
            open = &manifest.sheets.back();
            frameNames.clear();
            continue;
        }
        if (words[0] == "end") {
            if (!open)
                throw ManifestError(line, "end without sheet");
            if (open->frames.empty())
                throw ManifestError(line, "sheet without frames: " + open->name);
            open = nullptr;
            continue;
        }

        for (Item& item : parseEntry(words, restAfterTwoWords(text), line)) {
            if (open) {
                if (isSoundKind(item.kind))
                    throw ManifestError(line, "a sound in a sheet");
                // Frames do not go through claimOutput, as they end up inside the sheet's picture
                // and not in files of their own.
                if (!frameNames.insert(item.name).second)
                    throw ManifestError(line, "frame twice in a sheet: " + item.name);
                open->frames.push_back(std::move(item));
            } else {
                claimOutput(item.name, line);
                manifest.files.push_back(std::move(item));
            }
        }
    }
    // Reports the line where the sheet began, which is more use than the end of the input.
    if (open)
        throw ManifestError(open->line, "sheet without end: " + open->name);
    return manifest;
}

}  // namespace artgen
