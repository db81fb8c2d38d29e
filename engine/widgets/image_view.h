#pragma once
// Shows one picture, by file name or by sheet frame name. The name is only recorded here; the
// texture and sprite-frame caches resolve it when something draws.

#include <memory>
#include <string>

#include "engine/widgets/widget.h"

namespace engine::ui {

class ImageView : public Widget {
public:
    ImageView();
    static std::shared_ptr<ImageView> create() { return engine::create<ImageView>(); }
    static std::shared_ptr<ImageView> create(const std::string& name,
                                             TextureResType type = TextureResType::LOCAL);
    const char* typeName() const override { return "ImageView"; }

    void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const std::string& getTextureName() const { return texture_; }
    TextureResType getTextureResType() const { return resType_; }

    std::string describeText() const override { return texture_; }

protected:
    std::shared_ptr<Node> cloneSelf() const override { return std::make_shared<ImageView>(*this); }

private:
    std::string texture_;
    TextureResType resType_ = TextureResType::LOCAL;
};

}  // namespace engine::ui
