/*
 * Shows a number by switching on children already placed in the display node, named num_N for
 * digits and comma_N for separators, both counted from the right. Each update hides every child
 * first and then shows those the amount needs; a name the layout lacks is skipped. jackpotValueOf
 * is a separate bounds-checked lookup of one game's amount.
 */
#include "ui/jackpot_counter.h"

#include <array>
#include <cstdio>

#include "engine/core/node.h"
#include "engine/widgets/image_view.h"

namespace {

// The decimal text of `amount` with the ones digit first; a minus sign stays a '-'.
struct ReversedDigits {
    // The longest int64_t text is 20 characters with its sign, so 24 is enough.
    std::array<char, 24> text{};
    int length = 0;
};

ReversedDigits reversedDigits(int64_t amount) {
    ReversedDigits out;
    char forward[24];
    const int n = std::snprintf(forward, sizeof forward, "%lld", static_cast<long long>(amount));
    for (int i = 0; i < n; ++i) {
        out.text[static_cast<size_t>(i)] = forward[n - 1 - i];
    }
    out.length = n;
    return out;
}

void showChild(engine::Node& display, const char* name, const char* frame) {
    std::shared_ptr<engine::Node> child = display.getChildByName(name);
    if (!child) {
        return;
    }
    child->setVisible(true);
    if (frame == nullptr) {
        return;
    }
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(child.get())) {
        // A redraw of the same value assigns the same frame: skip the string copy.
        if (image->getTextureName() != frame) {
            image->loadTexture(frame, engine::ui::TextureResType::PLIST);
        }
    }
}

}  // namespace

void updateJackpot(engine::Node* display, int64_t amount, const char* digitFrameFormat) {
    if (display == nullptr || digitFrameFormat == nullptr) {
        return;
    }
    // Without this, going from 1000 to 999 would leave the fourth digit and its comma showing.
    for (const std::shared_ptr<engine::Node>& child : display->getChildren()) {
        child->setVisible(false);
    }
    const ReversedDigits digits = reversedDigits(amount);
    int separator = 0;
    char name[16];
    char frame[128];
    // Digits past kJackpotMaxDigits are dropped from the high end.
    for (int j = 0; j < digits.length && j < kJackpotMaxDigits; ++j) {
        // For 1234567, comma_0 appears at j = 3 and comma_1 at j = 6.
        if (j > 0 && j % 3 == 0) {
            std::snprintf(name, sizeof name, "comma_%d", separator++);
            showChild(*display, name, nullptr);
        }
        const char c = digits.text[static_cast<size_t>(j)];
        const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
        std::snprintf(name, sizeof name, "num_%d", j);
        // The caller's format must take exactly one int.
        std::snprintf(frame, sizeof frame, digitFrameFormat, digit);
        showChild(*display, name, frame);
    }
}

int64_t jackpotValueOf(std::span<const int64_t> perGameValues, int32_t gameKind) {
    // An out-of-range kind, or an empty span, gives 0.
    if (gameKind < 0 || static_cast<size_t>(gameKind) >= perGameValues.size()) {
        return 0;
    }
    return perGameValues[static_cast<size_t>(gameKind)];
}
