#pragma once
// Loads a layout file through the resource search paths (the edition's directory first).

#include <string>

#include "engine/core/node.h"
#include "engine/layout/layout_loader.h"

engine::LoadedLayout loadLayoutFile(const std::string& name);

// Loads the layout file and adds its root below `parent`. When the file is missing or cannot be
// read, the root is nullptr and nothing is added.
engine::LoadedLayout attachLayoutFile(engine::Node& parent, const std::string& name);
