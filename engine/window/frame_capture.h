#pragma once
// Pictures of a frame without a display: the scene's draw list rendered by SDL's software
// renderer into a plain surface, the same path the window takes, so a headless run, a script
// or a bug report gets the picture a player would have seen. Works the same with a window
// open: the capture has its own surface and leaves the window's renderer alone.

#include <optional>
#include <string>

#include "engine/render/image.h"

namespace engine {

class Node;

struct CaptureSize {
    int width = 1280;
    int height = 720;
};

// The tree below root (usually the running scene) and the shown toasts over it, drawn at
// `size` through the director's show-all viewport. The director's frame size is restored
// afterwards. Nothing when the surface or its renderer cannot be made.
std::optional<Image> captureFrame(const Node& root, CaptureSize size = {});

// captureFrame() written as a PNG file; false with `error` set when drawing or writing fails.
bool writeFramePng(const Node& root, const std::string& path, std::string& error,
                   CaptureSize size = {});

}  // namespace engine
