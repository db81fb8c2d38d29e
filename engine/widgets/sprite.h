#pragma once
// A picture node: a file name or a sheet frame name, recorded for the caches to resolve.

#include <memory>
#include <string>

#include "engine/core/node.h"

namespace engine {

class Sprite : public Node {
public:
    Sprite();
    static std::shared_ptr<Sprite> create(const std::string& file = "");
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frame);
    const char* typeName() const override { return "Sprite"; }

    void setTexture(const std::string& file);
    void setSpriteFrame(const std::string& frame);
    // The picture: a file name, or a frame name when isFromSpriteFrame().
    const std::string& getPictureName() const { return picture_; }
    bool isFromSpriteFrame() const { return fromFrame_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<Sprite>(*this); }

private:
    std::string picture_;
    bool fromFrame_ = false;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
