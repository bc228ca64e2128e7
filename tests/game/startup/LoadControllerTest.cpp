// The stand-alone splash loader: three seconds after it starts it loads its scene by name with the
// activation held, and lets go in the frame the load reaches 0.9.

#include "game/startup/LoadController.h"

#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"
#include "tests/game/GameFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

constexpr int SPLASH_SCENE = 940;
constexpr int MAP_SCENE = 941;

class LoadControllerTest : public GameFixture {
  protected:
    static void RegisterScenes(const std::string& splashLoads) {
        engine::SceneManager::Register(SPLASH_SCENE, "Splash", [splashLoads](const engine::Scene&) {
            engine::GameObject::Create("LoadController")->AddComponent<LoadController>()->sceneName =
                splashLoads;
        });
        engine::SceneManager::Register(MAP_SCENE, LoadController::SCENE_NAME,
                                       [](const engine::Scene&) { engine::GameObject::Create("Map"); });
    }
    static int ActiveBuildIndex() { return engine::SceneManager::GetActiveScene().buildIndex; }
};

TEST_F(LoadControllerTest, LoadsItsSceneByNameThreeSecondsAfterItStartsOnceTheHeldLoadIsReady) {
    RegisterScenes(LoadController::SCENE_NAME);
    runtime().LoadFirstScene(SPLASH_SCENE);
    double activatedAt = -1;
    for (int frame = 0; frame < 5 * 60 && activatedAt < 0; ++frame) {
        Step();
        if (ActiveBuildIndex() == MAP_SCENE) activatedAt = engine::Time::timeAsDouble();
    }
    ASSERT_GT(activatedAt, 0) << "the map scene came";
    // The load starts at 3 s and takes its frames to reach 0.9; the activation, held until then, follows
    // in the next frame.
    const double ready = LoadController::WAIT_SECONDS + engine::SceneManager::LOAD_FRAMES / 60.0;
    EXPECT_GT(activatedAt, ready);
    EXPECT_LE(activatedAt, ready + 3.0 / 60);
    EXPECT_EQ(engine::GameObject::FindObjectOfType<LoadController>(), nullptr) << "it went with its scene";
}

TEST_F(LoadControllerTest, AMissingSceneGetsAnErrorLineAndNoLoad) {
    RegisterScenes("NoSuchScene");
    runtime().LoadFirstScene(SPLASH_SCENE);
    engine::LogCapture log;
    RunSeconds(2.9);
    EXPECT_TRUE(log.Lines().empty());
    RunSeconds(2);
    EXPECT_EQ(ActiveBuildIndex(), SPLASH_SCENE);
    EXPECT_EQ(log.Count("no scene is registered as \"NoSuchScene\""), 1u);
}

} // namespace
} // namespace pitlane::game::test
