/*
 * Applies one-shot effects in a single update call: the fraction passed in is ignored, and without
 * a target nothing happens.
 */
#include "engine/core/action_instant.h"

#include "engine/core/node.h"

namespace engine {

void CallFunc::update(float) {
    if (getTarget() != nullptr && fn_) {
        fn_();
    }
}

void CallFuncN::update(float) {
    if (Node* node = getTarget(); node != nullptr && fn_) {
        fn_(node);
    }
}

void Place::update(float) {
    if (Node* node = getTarget()) {
        node->setPosition(position_);
    }
}

void Show::update(float) {
    if (Node* node = getTarget()) {
        node->setVisible(true);
    }
}

void Hide::update(float) {
    if (Node* node = getTarget()) {
        node->setVisible(false);
    }
}

// ActionManager::tick holds the node meanwhile, so losing the parent's reference does not destroy
// it mid-step.
void RemoveSelf::update(float) {
    if (Node* node = getTarget()) {
        node->removeFromParentAndCleanup(cleanup_);
    }
}

}  // namespace engine
