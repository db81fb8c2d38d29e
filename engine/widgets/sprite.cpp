/*
 * Keeps one name and a flag telling whether it is a file or a sheet frame; the two setters change
 * both together, so the latest call decides how the name is to be read.
 */
#include "engine/widgets/sprite.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

std::shared_ptr<Sprite> Sprite::create(const std::string& file) {
    auto sprite = engine::create<Sprite>();
    if (!file.empty()) {
        sprite->setTexture(file);
    }
    return sprite;
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frame) {
    auto sprite = engine::create<Sprite>();
    sprite->setSpriteFrame(frame);
    return sprite;
}

void Sprite::setTexture(const std::string& file) {
    picture_ = file;
    fromFrame_ = false;
}

void Sprite::setSpriteFrame(const std::string& frame) {
    picture_ = frame;
    fromFrame_ = true;
}

}  // namespace engine
