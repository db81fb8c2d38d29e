/*
 * Scenes and layers take the director's visible size once, when constructed.
 */
#include "engine/core/scene.h"

#include "engine/core/director.h"

namespace engine {

Scene::Scene() {
    setContentSize(Director::instance().getVisibleSize());
}

Layer::Layer() {
    setContentSize(Director::instance().getVisibleSize());
}

}  // namespace engine
