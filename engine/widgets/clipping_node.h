#pragma once
// Shows its children only inside a stencil. Headless, the stencil's bounding box (or, without
// a stencil, the node's own bounds) is the visible area; touches outside it do not reach the
// children.

#include <memory>

#include "engine/core/node.h"

namespace engine {

class ClippingNode : public Node {
public:
    ClippingNode() = default;
    ClippingNode(const ClippingNode& other);
    static std::shared_ptr<ClippingNode> create(std::shared_ptr<Node> stencil = nullptr);
    const char* typeName() const override { return "ClippingNode"; }

    void setStencil(std::shared_ptr<Node> stencil) { stencil_ = std::move(stencil); }
    const std::shared_ptr<Node>& getStencil() const { return stencil_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    // The clip area in this node's space: the stencil's bounds, or the node's own.
    Rect clippingRect() const override;
    bool clipsChildren() const override { return !inverted_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override {
        return std::make_shared<ClippingNode>(*this);
    }

private:
    std::shared_ptr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.0f;
};

}  // namespace engine
