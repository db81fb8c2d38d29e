/*
 * Keeps one factory per popup id in a fixed table. Lookups check the id before indexing, because
 * the array itself does not, and an empty entry means unregistered.
 */
#include "ui/popup_factory.h"

#include <array>

#include "ui/popup_ids.h"

namespace {

// Main thread only, like every popup.
std::array<PopupFactory, popup::kCount>& registry() {
    // Built on first use, so even a registration during static initialisation finds it ready.
    static std::array<PopupFactory, popup::kCount> factories;
    return factories;
}

}  // namespace

bool registerPopup(int id, PopupFactory factory) {
    if (!popup::isValidId(id) || !factory) {
        return false;
    }
    registry()[id] = std::move(factory);
    return true;
}

void unregisterPopup(int id) {
    if (popup::isValidId(id)) {
        registry()[id] = nullptr;
    }
}

bool hasPopup(int id) {
    return popup::isValidId(id) && static_cast<bool>(registry()[id]);
}

std::shared_ptr<engine::Node> constructPopup(int id) {
    if (!hasPopup(id)) {
        return nullptr;
    }
    return registry()[id]();
}

void clearPopupsForTesting() {
    registry().fill(nullptr);
}
