/*
 * Copies a clipping node and works out the rectangle that its children are clipped to.
 */
#include "engine/widgets/clipping_node.h"

namespace engine {

ClippingNode::ClippingNode(const ClippingNode& other)
    : Node(other),
      stencil_(other.stencil_ ? other.stencil_->clone() : nullptr),
      inverted_(other.inverted_),
      alphaThreshold_(other.alphaThreshold_) {}

std::shared_ptr<ClippingNode> ClippingNode::create(std::shared_ptr<Node> stencil) {
    auto node = engine::create<ClippingNode>();
    node->setStencil(std::move(stencil));
    return node;
}

Rect ClippingNode::clippingRect() const {
    if (stencil_) {
        return stencil_->getBoundingBox();
    }
    return Node::clippingRect();
}

}  // namespace engine
