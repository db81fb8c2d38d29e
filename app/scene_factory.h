#pragma once
// Screens by id. The launch registers how to construct each screen under its id (see
// app/startup/screen_registry.h); the main controller asks for a fresh screen at every switch
// and runs its init() itself.

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/ui_base.h"

using SceneFactory = std::function<std::shared_ptr<CUI_Base>()>;

// Registers (or replaces) the screen of `id`. Ids outside the scene table are refused (false).
bool registerScene(int32_t id, SceneFactory factory);
// Removes the screen of `id`; afterwards switching to `id` leaves no current screen.
void unregisterScene(int32_t id);
bool hasScene(int32_t id);

// A newly constructed (not yet initialised) screen for `id`; nullptr when the id is unknown,
// no screen is registered for it, or its factory made nothing.
std::shared_ptr<CUI_Base> constructScene(int32_t id);

// Forgets every registration (tests build their own table).
void clearScenesForTesting();
