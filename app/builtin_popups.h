#pragma once
// The table of every dialog the client has, kept with the controller that shows them so that
// ui/ (the popup registry and manager) needs nothing from the screens in scenes/.

// Registers every dialog the client has, one line each. Dialogs live in static libraries,
// where a self-registering object would be dropped by the linker. Ids that already have a
// dialog keep it (a test's stand-in); safe to call more than once.
void registerBuiltinPopups();
