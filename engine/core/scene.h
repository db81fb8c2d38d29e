#pragma once
// Scene: the root of what the director shows. Layer: a full-screen node that screens and
// dialogs derive from. Both cover the design resolution and ignore their anchor point.

#include <memory>

#include "engine/core/node.h"

namespace engine {

class Scene : public Node {
public:
    Scene();
    static std::shared_ptr<Scene> create() { return engine::create<Scene>(); }
    const char* typeName() const override { return "Scene"; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Scene>(*this); }
};

class Layer : public Node {
public:
    Layer();
    static std::shared_ptr<Layer> create() { return engine::create<Layer>(); }
    const char* typeName() const override { return "Layer"; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Layer>(*this); }
};

}  // namespace engine
