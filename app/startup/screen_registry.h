#pragma once
// Every screen and every popup dialog the client has, by scene id and popup id, with the layout
// contracts each builds itself from. The one place a new screen or dialog is added: screens and
// dialogs live in static libraries, where a self-registering object would be dropped by the
// linker. The launch fills the main controller's scene and popup factories from here, and the
// layouts test checks every contract listed here against the shipped layout files.

#include <cstdint>
#include <span>
#include <string_view>

#include "app/scene_factory.h"
#include "ui/layout_binding.h"
#include "ui/popup_factory.h"

struct ScreenEntry {
    int32_t sceneId;
    std::string_view className;
    SceneFactory construct;
    // Every layout file the screen may load (editions may choose between several).
    std::span<const LayoutContract> layouts;
};

struct PopupEntry {
    int popupId;
    std::string_view className;
    PopupFactory construct;
    std::span<const LayoutContract> layouts;
};

// In scene id order; every id of the scene table has an entry (screens not built yet show the
// not-built-yet screen).
std::span<const ScreenEntry> builtinScreens();
// In popup id order; only the dialogs that exist.
std::span<const PopupEntry> builtinPopups();

// Register the entries above with the scene and popup factories. Ids that already have a
// screen or dialog keep it (a test's stand-in); safe to call more than once.
void registerBuiltinScenes();
void registerBuiltinPopups();
