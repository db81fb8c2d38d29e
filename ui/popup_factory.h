#pragma once
// Popup dialogs by id. Each dialog registers how to construct itself under its popup id (see
// registerBuiltinPopups in app/builtin_popups.h); the popup manager constructs a dialog on
// first use and runs its init() itself.

#include <functional>
#include <memory>

#include "engine/core/node.h"

using PopupFactory = std::function<std::shared_ptr<engine::Node>()>;

// Registers (or replaces) the dialog of `id`. Ids outside 0..16 are refused (false).
bool registerPopup(int id, PopupFactory factory);
void unregisterPopup(int id);
bool hasPopup(int id);

// A newly constructed (not yet initialised) dialog for `id`; nullptr when the id is outside
// the table, nothing is registered for it, or its factory made nothing.
std::shared_ptr<engine::Node> constructPopup(int id);

// Forgets every registration (tests build their own table).
void clearPopupsForTesting();
