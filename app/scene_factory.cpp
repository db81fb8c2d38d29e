#include "app/scene_factory.h"

#include <map>

#include "app/scene_ids.h"
#include "scenes/entry/loading.h"
#include "scenes/entry/login_scene.h"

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

void registerBuiltinScenes() {
    // A screen already registered (a test's stand-in) is kept.
    auto add = [](int32_t id, SceneFactory factory) {
        if (!hasScene(id)) {
            registerScene(id, std::move(factory));
        }
    };
    // The screens join here as they arrive, one line each, for example:
    //   add(kSceneLoading, [] { return std::make_shared<Loading>(); });
    add(kSceneLoading, [] { return std::make_shared<Loading>(); });
    add(kSceneLogin, [] { return std::make_shared<CLogInScene>(); });
}

void clearScenesForTesting() {
    registry().clear();
}
