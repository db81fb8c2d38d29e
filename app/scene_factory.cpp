/*
 * Maps screen ids to the functions that construct them. Registration is the gate: unknown ids and
 * empty factories never enter the map, so construction needs a single lookup and can call what it
 * finds without checking it again.
 */
#include "app/scene_factory.h"

#include <map>

#include "app/scene_ids.h"

namespace {

// Main thread only, like every screen switch.
std::map<int32_t, SceneFactory>& registry() {
    static std::map<int32_t, SceneFactory> factories;
    return factories;
}

}  // namespace

bool registerScene(int32_t id, SceneFactory factory) {
    if (!isKnownSceneId(id) || !factory) {
        return false;
    }
    registry()[id] = std::move(factory);
    return true;
}

void unregisterScene(int32_t id) {
    registry().erase(id);
}

bool hasScene(int32_t id) {
    return registry().count(id) != 0;
}

std::shared_ptr<CUI_Base> constructScene(int32_t id) {
    auto found = registry().find(id);
    if (found == registry().end()) {
        return nullptr;
    }
    return found->second();
}

void clearScenesForTesting() {
    registry().clear();
}
