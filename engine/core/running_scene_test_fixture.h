#pragma once
// A test fixture with a fresh director running an empty scene, reset again afterwards, so that
// actions, updates and touches run exactly as in the client.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/director.h"
#include "engine/core/scene.h"

namespace engine {

class RunningSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::instance().resetForTesting();
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
    void TearDown() override { Director::instance().resetForTesting(); }

    std::shared_ptr<Scene> scene;
};

}  // namespace engine
