#include "tools/artgen/painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "tools/artgen/bitmap_font.h"

namespace artgen {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBlack{20, 20, 20, 255};
constexpr Rgba kRed{200, 20, 30, 255};
constexpr Rgba kCardEdge{120, 120, 120, 255};
constexpr Rgba kCardBack{30, 60, 150, 255};
constexpr Rgba kGold{250, 200, 40, 255};
constexpr Rgba kShadow{60, 30, 0, 255};

// FNV-1a: a stable colour per name, the same on every machine and build.
uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// A mid-dark colour of a hue picked by the name, so white text always reads on it.
Rgba colourFor(const std::string& name) {
    const int hue = static_cast<int>(nameHash(name) % 360);
    const int v = 150, lo = 55;  // value and the low channel, out of 255
    const int sector = hue / 60, f = hue % 60;
    const int up = lo + (v - lo) * f / 60, down = v - (v - lo) * f / 60;
    auto c = [](int r, int g, int b) {
        return Rgba{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
    };
    switch (sector) {
        case 0:
            return c(v, up, lo);
        case 1:
            return c(down, v, lo);
        case 2:
            return c(lo, v, up);
        case 3:
            return c(lo, down, v);
        case 4:
            return c(up, lo, v);
        default:
            return c(v, lo, down);
    }
}

Rgba lighter(Rgba c) {
    auto up = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) / 2); };
    return {up(c.r), up(c.g), up(c.b), c.a};
}

Rgba darker(Rgba c) {
    return {static_cast<uint8_t>(c.r / 2), static_cast<uint8_t>(c.g / 2),
            static_cast<uint8_t>(c.b / 2), c.a};
}

std::string labelOf(const Item& item) {
    return item.label.empty() ? defaultLabel(item) : item.label;
}

const char* rankText(int rank) {
    static const char* const kRanks[13] = {"2", "3",  "4", "5", "6", "7", "8",
                                           "9", "10", "J", "Q", "K", "A"};
    return kRanks[rank];
}

// Suits are 0 diamonds, 1 clubs, 2 hearts, 3 spades: the order the suit index sorts in.
bool isRedSuit(int suit) {
    return suit == 0 || suit == 2;
}

void drawSuit(Canvas& c, int suit, int cx, int cy, int s, Rgba colour) {
    const int r = std::max(1, s / 2);
    switch (suit) {
        case 0:  // diamond
            c.fillTriangle(cx, cy - s, cx + s * 3 / 4, cy, cx, cy + s, colour);
            c.fillTriangle(cx, cy - s, cx - s * 3 / 4, cy, cx, cy + s, colour);
            break;
        case 1:  // club
            c.fillCircle(cx, cy - r, r * 4 / 5, colour);
            c.fillCircle(cx - r, cy + r / 3, r * 4 / 5, colour);
            c.fillCircle(cx + r, cy + r / 3, r * 4 / 5, colour);
            c.fillCircle(cx, cy, r / 2, colour);
            c.fillTriangle(cx, cy, cx - r * 2 / 3, cy + s, cx + r * 2 / 3, cy + s, colour);
            break;
        case 2:  // heart
            c.fillCircle(cx - r, cy - r / 2, r, colour);
            c.fillCircle(cx + r, cy - r / 2, r, colour);
            c.fillTriangle(cx - 2 * r, cy - r / 4, cx + 2 * r, cy - r / 4, cx, cy + s, colour);
            break;
        default:  // spade
            c.fillCircle(cx - r, cy + r / 3, r, colour);
            c.fillCircle(cx + r, cy + r / 3, r, colour);
            c.fillTriangle(cx - 2 * r, cy + r / 6, cx + 2 * r, cy + r / 6, cx, cy - s, colour);
            c.fillTriangle(cx, cy, cx - r * 2 / 3, cy + s, cx + r * 2 / 3, cy + s, colour);
            break;
    }
}

void paintCardBack(Canvas& c) {
    const int w = c.width(), h = c.height();
    c.fillRoundRect(0, 0, w, h, 8, kWhite);
    c.fillRoundRect(4, 4, w - 8, h - 8, 6, kCardBack);
    for (int y = 8; y < h - 8; ++y)
        for (int x = 8; x < w - 8; ++x)
            if ((x + y) % 8 == 0 || (x - y + 800) % 8 == 0)
                c.set(x, y, lighter(kCardBack));
    const int textW = font::lineWidth("BACK", 2) + 8;
    c.fillRect((w - textW) / 2, h / 2 - 11, textW, 22, kCardBack);
    font::drawLine(c, "BACK", (w - font::lineWidth("BACK", 2)) / 2, h / 2 - 7, 2, kWhite);
}

// The label that asks for a four-colour deck: every suit its own colour as well as its own
// shape, so that a player tells the four apart at a glance (Big Two ranks the suits).
constexpr const char* kFourColourLabel = "FOUR COLOUR";

Rgba fourColourInk(int suit) {
    constexpr Rgba kBlue{20, 70, 200, 255};
    constexpr Rgba kGreen{10, 130, 40, 255};
    switch (suit) {
        case 0:
            return kBlue;  // diamonds
        case 1:
            return kGreen;  // clubs
        case 2:
            return kRed;  // hearts
        default:
            return kBlack;  // spades
    }
}

void paintCard(Canvas& c, const Item& item) {
    const int code = cardCodeOfFrame(item.index);
    if (code == 52) {
        paintCardBack(c);
        return;
    }
    const int w = c.width(), h = c.height();
    const int suit = code % 4;
    const bool fourColour = item.label == kFourColourLabel;
    const Rgba ink = fourColour ? fourColourInk(suit) : isRedSuit(suit) ? kRed : kBlack;
    const std::string rank = item.label.empty() || fourColour ? rankText(code / 4) : item.label;

    c.fillRoundRect(0, 0, w, h, 8, kCardEdge);
    c.fillRoundRect(1, 1, w - 2, h - 2, 7, kWhite);
    // Corner: rank with a small suit mark under it.
    font::drawLine(c, rank, 5, 5, 2, ink);
    drawSuit(c, suit, 5 + 6, 5 + 14 + 9, 6, ink);
    // Centre: a large suit mark and the rank again, readable when the card is scaled down.
    drawSuit(c, suit, w / 2, h / 2 - 8, std::min(w, h) / 5, ink);
    font::drawFitted(c, rank, 0, h / 2 + 14, w, h / 2 - 18, 3, ink);
}

void paintBackground(Canvas& c, const Item& item) {
    const Rgba fill = colourFor(item.name);
    c.fillRect(0, 0, c.width(), c.height(), fill);
    c.strokeRect(0, 0, c.width(), c.height(), std::max(1, c.width() / 320), lighter(fill));
    font::drawFitted(c, labelOf(item), c.width() / 10, c.height() / 4, c.width() * 8 / 10,
                     c.height() / 2, 10, kWhite);
    font::drawFitted(c, item.name, 8, c.height() - 30, c.width() - 16, 22, 2, lighter(fill));
}

// A card table seen from above: a dark room, a wooden rail and green felt, with an inner line
// where the bets go. The label is left off: seats, cards and chips are drawn over it.
void paintRoomFelt(Canvas& c) {
    const int w = c.width(), h = c.height();
    const double cx = w / 2.0, cy = h / 2.0;
    const Rgba room{18, 24, 36, 255}, rail{92, 52, 24, 255}, railEdge{150, 96, 48, 255};
    const Rgba felt{28, 110, 62, 255}, feltDark{24, 98, 54, 255}, line{70, 150, 100, 255};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance on an ellipse filling most of the picture: 1.0 at the rail's outside.
            const double dx = (x - cx) / (w * 0.47), dy = (y - cy) / (h * 0.44);
            const double d = std::sqrt(dx * dx + dy * dy);
            Rgba px = room;
            if (d < 1.0)
                px = d > 0.965 ? railEdge : rail;
            if (d < 0.90)
                px = d > 0.6 ? feltDark : felt;
            if (d > 0.58 && d < 0.6)
                px = line;
            if (d >= 1.0) {
                // A soft shade towards the corners of the room.
                const int shade = static_cast<int>(std::min(1.0, (d - 1.0) * 1.5) * 12);
                px = {static_cast<uint8_t>(room.r - shade), static_cast<uint8_t>(room.g - shade),
                      static_cast<uint8_t>(room.b - shade), 255};
            }
            c.set(x, y, px);
        }
}

void paintPanel(Canvas& c, const Item& item, int radius, int maxScale) {
    const Rgba fill = colourFor(item.name);
    const int w = c.width(), h = c.height();
    c.fillRoundRect(0, 0, w, h, radius, darker(fill));
    const int edge = std::min({2, w / 4, h / 4});
    c.fillRoundRect(edge, edge, w - 2 * edge, h - 2 * edge, std::max(0, radius - edge), fill);
    const int pad = std::min({6, w / 8, h / 8});
    font::drawFitted(c, labelOf(item), pad, pad, w - 2 * pad, h - 2 * pad, maxScale, kWhite);
}

// An overlay laid over another picture (a selected or darkened card): see-through inside, with
// an opaque rim and its label at the foot.
void paintCover(Canvas& c, const Item& item) {
    const Rgba rim = colourFor(item.name);
    Rgba wash = rim;
    wash.a = 96;
    c.fillRect(0, 0, c.width(), c.height(), wash);
    c.strokeRect(0, 0, c.width(), c.height(), std::min({3, c.width() / 4, c.height() / 4}), rim);
    font::drawFitted(c, labelOf(item), 4, c.height() * 3 / 4, c.width() - 8, c.height() / 4 - 4, 2,
                     kWhite);
}

void paintRound(Canvas& c, const Item& item, bool chip) {
    const Rgba fill = colourFor(item.name);
    const int w = c.width(), h = c.height();
    const int r = std::min(w, h) / 2 - 1;
    c.fillCircle(w / 2, h / 2, r, darker(fill));
    c.fillCircle(w / 2, h / 2, r - std::max(1, r / 10), fill);
    if (chip) {
        c.fillCircle(w / 2, h / 2, r * 7 / 10, kWhite);
        c.fillCircle(w / 2, h / 2, r * 6 / 10, fill);
    }
    const int box = r * 12 / 10;
    font::drawFitted(c, labelOf(item), (w - box) / 2, (h - box) / 2, box, box, 4, kWhite);
}

void paintDigit(Canvas& c, const Item& item) {
    const std::string text = labelOf(item);
    Canvas shadow(c.width(), c.height());
    const int scale =
        font::drawFitted(shadow, text, 1, 1, c.width() - 2, c.height() - 2, 8, kShadow);
    // The shadow one scaled pixel down-right of the face keeps light digits readable anywhere.
    const int offset = std::max(1, scale / 3);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (shadow.at(x, y).a)
                c.set(x + offset, y + offset, kShadow);
    font::drawFitted(c, text, 1, 1, c.width() - 2, c.height() - 2, 8, kGold);
}

void paintAvatar(Canvas& c, const Item& item) {
    const Rgba fill = colourFor(item.name);
    const int w = c.width(), h = c.height();
    c.fillRoundRect(0, 0, w, h, w / 8, darker(fill));
    c.fillRoundRect(2, 2, w - 4, h - 4, w / 8 - 2, fill);
    // A faint head and shoulders so it reads as a person, with the number over it.
    const Rgba figure = lighter(fill);
    c.fillCircle(w / 2, h * 2 / 5, w / 5, figure);
    c.fillRoundRect(w / 5, h * 13 / 20, w * 3 / 5, h * 3 / 10, w / 6, figure);
    font::drawFitted(c, labelOf(item), w / 8, h / 4, w * 3 / 4, h / 2, 7, kBlack);
}

// A card table seen from above: a wooden rim round a green felt oval, a thin line where the
// cards are dealt, and the game's name on the felt by the far rail.
void paintFelt(Canvas& c, const Item& item) {
    const int w = c.width(), h = c.height();
    constexpr Rgba kRim{92, 52, 24, 255};
    constexpr Rgba kRimEdge{60, 32, 14, 255};
    constexpr Rgba kFelt{24, 110, 58, 255};
    const int rim = std::max(2, h / 14);
    c.fillRoundRect(0, 0, w, h, h / 2, kRimEdge);
    c.fillRoundRect(2, 2, w - 4, h - 4, std::max(0, h / 2 - 2), kRim);
    c.fillRoundRect(rim, rim, w - 2 * rim, h - 2 * rim, std::max(0, h / 2 - rim), kFelt);
    const int inset = rim * 3;
    c.fillRoundRect(inset, inset, w - 2 * inset, h - 2 * inset, std::max(0, h / 2 - inset),
                    lighter(kFelt));
    c.fillRoundRect(inset + 2, inset + 2, w - 2 * inset - 4, h - 2 * inset - 4,
                    std::max(0, h / 2 - inset - 2), kFelt);
    // Near the far rail, clear of what a layout puts in the middle of the table.
    font::drawFitted(c, labelOf(item), w / 3, inset + 6, w / 3, h / 9, 3, lighter(kFelt));
}

}  // namespace

int cardCodeOfFrame(int frame) {
    if (frame < 1 || frame > 52)
        return 52;
    return (frame - 1 + 48) % 52;
}

std::string defaultLabel(const Item& item) {
    switch (item.kind) {
        case Kind::Card:
            return cardCodeOfFrame(item.index) == 52 ? "BACK"
                                                     : rankText(cardCodeOfFrame(item.index) / 4);
        case Kind::Digit:
        case Kind::Avatar:
            if (item.index >= 0)
                return std::to_string(item.index);
            break;
        default:
            break;
    }
    std::string stem = item.name.substr(item.name.rfind('/') + 1);
    stem = stem.substr(0, stem.rfind('.'));
    std::replace(stem.begin(), stem.end(), '_', ' ');
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    return stem;
}

Size pictureSize(const Item& item) {
    if (item.size.w > 0)
        return item.size;
    switch (item.kind) {
        case Kind::Background:
        case Kind::Room:
            return {1280, 720};
        case Kind::Button: {
            const int textWidth = font::lineWidth(labelOf(item), 3);
            return {std::max(64, textWidth + 32), 48};
        }
        case Kind::Mark:
            return {48, 48};
        case Kind::Chip:
            return {40, 40};
        case Kind::Digit:
            return {32, 44};
        case Kind::Avatar:
            return {100, 100};
        case Kind::Card:
        case Kind::Cover:
            return {80, 110};
        case Kind::Felt:
            return {640, 300};
        case Kind::Box:
        case Kind::Sound:
        case Kind::Effect:
        case Kind::MaleVoice:
        case Kind::FemaleVoice:
            break;
    }
    return {160, 80};
}

Canvas paint(const Item& item) {
    const Size size = pictureSize(item);
    Canvas c(size.w, size.h);
    switch (item.kind) {
        case Kind::Background:
            paintBackground(c, item);
            break;
        case Kind::Button:
            paintPanel(c, item, std::min(12, size.h / 3), 3);
            break;
        case Kind::Box:
            paintPanel(c, item, std::min(6, size.h / 4), 4);
            break;
        case Kind::Cover:
            paintCover(c, item);
            break;
        case Kind::Mark:
            paintRound(c, item, false);
            break;
        case Kind::Chip:
            paintRound(c, item, true);
            break;
        case Kind::Digit:
            paintDigit(c, item);
            break;
        case Kind::Avatar:
            paintAvatar(c, item);
            break;
        case Kind::Card:
            paintCard(c, item);
            break;
        case Kind::Felt:
            paintFelt(c, item);
            break;
        case Kind::Room:
            paintRoomFelt(c);
            break;
        case Kind::Sound:
        case Kind::Effect:
        case Kind::MaleVoice:
        case Kind::FemaleVoice:
            break;
    }
    return c;
}

}  // namespace artgen
