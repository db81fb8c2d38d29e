/*
 * Checks which ids take a screen, that construction runs the factory each time, and which table
 * belongs to a game kind. The registrations outlive a test, so the fixture clears them after each
 * one.
 */
#include "app/scene_factory.h"

#include <gtest/gtest.h>

#include "app/scene_ids.h"
#include "app/startup/screen_registry.h"

namespace {

class SceneFactoryTest : public ::testing::Test {
protected:
    void TearDown() override { clearScenesForTesting(); }
};

TEST_F(SceneFactoryTest, OnlyIdsOfTheSceneTableTakeAScreen) {
    const SceneFactory factory = [] { return std::make_shared<CUI_Base>(); };
    for (int id : {1, 2, 3, 4, 10, 11, 12, 13}) {
        EXPECT_TRUE(registerScene(id, factory)) << id;
        EXPECT_NE(constructScene(id), nullptr) << id;
    }
    // Includes the neighbours of both valid ranges, 1 to 4 and 10 to 13: 0, 5, 9 and 14.
    for (int id : {0, -1, 5, 9, 14, 255}) {
        EXPECT_FALSE(registerScene(id, factory)) << id;
        EXPECT_EQ(constructScene(id), nullptr) << id;
    }
    EXPECT_FALSE(registerScene(kSceneLobby, nullptr)) << "an empty factory is refused";
}

TEST_F(SceneFactoryTest, EverySwitchGetsAFreshScreenAndBuiltinsKeepStandIns) {
    std::shared_ptr<CUI_Base> standIn = std::make_shared<CUI_Base>();
    registerScene(kSceneLoading, [] { return std::make_shared<CUI_Base>(); });
    // Both screens are alive while compared, so different addresses prove two objects.
    EXPECT_NE(constructScene(kSceneLoading), constructScene(kSceneLoading));

    // Registered before the built-in screens: getting the same object back shows that they leave a
    // taken id alone.
    registerScene(kSceneLogin, [standIn] { return standIn; });
    registerBuiltinScenes();
    EXPECT_EQ(constructScene(kSceneLogin), standIn);

    unregisterScene(kSceneLogin);
    EXPECT_EQ(constructScene(kSceneLogin), nullptr);
}

TEST(SceneIds, GameKindsMapToTheirTables) {
    const std::pair<int, int> cases[] = {{6, 10}, {7, 11}, {8, 12}, {9, 13},
                                         {4, 0},  {5, 0},  {0, 0},  {-1, 0}};
    for (const auto& [kind, scene] : cases) {
        EXPECT_EQ(roomSceneForGameKind(kind), scene) << kind;
    }
}

}  // namespace
