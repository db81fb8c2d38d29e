#pragma once
// Popup dialogs by id. The launch registers how to construct each dialog under its popup id;
// the popup manager constructs a dialog on first use and runs its init() itself.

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
