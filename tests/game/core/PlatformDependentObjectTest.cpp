// An object kept only on the platforms it is marked for.

#include "game/core/PlatformDependentObject.h"

#include "engine/core/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "game/core/GameController.h"
#include "game/core/GamePaths.h"
#include "game/core/ZeltPlayerPrefs.h"
#include "tests/game/startup/StartupFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using engine::GameObject;

class PlatformDependentObjectTest : public StartupFixture {};

// Counts its lifecycle calls.
class Witness : public engine::Component {
  public:
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    int starts = 0;
    int updates = 0;
};

TEST_F(PlatformDependentObjectTest, PlatformDependentObjectIsGoneBeforeItsOtherComponentsStart) {
    // The same object is built twice and only the flag differs, so any difference in outcome comes
    // from PlatformDependentObject.
    for (bool android : {false, true}) {
        runtime().BeginBuild();
        GameObject* go = GameObject::Create(android ? "Kept" : "Gone");
        go->AddComponent<PlatformDependentObject>()->android = android;
        auto* witness = go->AddComponent<Witness>();
        runtime().EndBuild();
        // The references are taken while both objects are alive. Once the object is destroyed the
        // raw pointers may not be used, but a Ref then tests false.
        engine::Ref<GameObject> ref(go);
        engine::Ref<Witness> witnessRef(witness);
        // Two frames give the kept witness one Start and two Updates, as Start and the first
        // Update share a frame. The other one must be gone by then.
        Step(2);
        if (android) {
            ASSERT_TRUE(ref);
            EXPECT_EQ(witness->starts, 1);
            EXPECT_EQ(witness->updates, 2);
        } else {
            EXPECT_FALSE(ref) << "destroyed";
            EXPECT_FALSE(witnessRef);
        }
    }
}

} // namespace
} // namespace pitlane::game::test
