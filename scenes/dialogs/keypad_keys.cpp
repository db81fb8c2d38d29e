/*
 * Gives ten digit keys and a double zero key touch listeners that all feed one callback. A missing
 * key is logged and skipped, so the others still work, and the result turns false.
 */
#include "scenes/dialogs/keypad_keys.h"

#include <memory>
#include <string>

#include "engine/base/log.h"
#include "engine/core/node.h"
#include "engine/widgets/button.h"

namespace {

void wireKey(engine::ui::Button& key, std::function<void()> pressed) {
    key.addTouchEventListener(
        [pressed = std::move(pressed)](engine::Node*, engine::ui::TouchEventType type) {
            if (type == engine::ui::TouchEventType::ENDED) {
                pressed();
            }
        });
}

}  // namespace

bool wireDigitKeys(const engine::Node& keys,
                   std::function<void(std::string_view digits)> onDigits) {
    // Shared by all the listeners, which keep the callback alive after this function returns.
    auto handler = std::make_shared<std::function<void(std::string_view)>>(std::move(onDigits));
    bool complete = true;
    for (int digit = 0; digit <= 9; ++digit) {
        const std::string name = "number_" + std::to_string(digit);
        auto key = keys.findAs<engine::ui::Button>(name);
        if (!key) {
            engine::log("Keypad: no key \"%s\"", name.c_str());
            complete = false;
            continue;
        }
        // The digit is the key's tag; a tag that is no digit makes the key type nothing.
        engine::ui::Button* self = key.get();
        // The name only finds the key; the tag read at each press is what gets typed, so
        // "number_3" with tag 7 types 7. The raw pointer keeps the key from owning itself through
        // its own listener.
        wireKey(*key, [handler, self] {
            const int tag = self->getTag();
            if (tag >= 0 && tag <= 9) {
                (*handler)(std::to_string(tag));
            }
        });
    }
    if (auto doubleZero = keys.findAs<engine::ui::Button>("add_00")) {
        wireKey(*doubleZero, [handler] { (*handler)("00"); });
    } else {
        engine::log("Keypad: no key \"add_00\"");
        complete = false;
    }
    return complete;
}
