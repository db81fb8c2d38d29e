#pragma once
// Loads a layout file through the resource search paths (the edition's directory first).

#include <string>

#include "engine/layout/layout_loader.h"

engine::LoadedLayout loadLayoutFile(const std::string& name);
