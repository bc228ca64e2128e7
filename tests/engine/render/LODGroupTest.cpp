#include "engine/render/LODGroup.h"

#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {
struct Rig {
    LODGroup* group;
    std::vector<MeshRenderer*> levels;
};

// A car of size 2 with three levels: detailed while it fills 40% of the view height, plain down to
// 10%, a flat sprite-like box down to 2%, then culled.
Rig MakeCar() {
    auto* car = GameObject::Create("Car");
    Rig rig{car->AddComponent<LODGroup>(), {}};
    std::vector<LOD> lods;
    for (float height : {0.4f, 0.1f, 0.02f}) {
        auto* mesh = GameObject::Create("Level", car->transform())->AddComponent<MeshRenderer>();
        rig.levels.push_back(mesh);
        lods.push_back({height, {Ref<Renderer>(mesh)}});
    }
    rig.group->SetLODs(std::move(lods));
    rig.group->size = 2;
    return rig;
}

Camera* MakeCamera(float fieldOfView) {
    auto* go = GameObject::Create("Camera");
    go->SetTag("MainCamera");
    auto* camera = go->AddComponent<Camera>();
    camera->fieldOfView = fieldOfView;
    return camera;
}

// The distance at which an object of this size fills the given fraction of a 90-degree view.
float DistanceFor(float size, float fraction) {
    return size / (2 * fraction * std::tan(45 * DEG2RAD));
}
} // namespace

TEST(LODGroupTest, LevelFollowsTheMainCameraDistance) {
    Runtime rt;
    Camera* camera = MakeCamera(90);
    Rig rig = MakeCar();
    struct Case {
        float fraction; // of the view height the car fills
        int level;
    };
    const std::vector<Case> cases = {
        {2.0f, 0}, {0.41f, 0}, {0.39f, 1}, {0.11f, 1}, {0.09f, 2}, {0.021f, 2}, {0.019f, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fraction " << c.fraction);
        // Distance is measured from the camera, whichever way it looks.
        camera->transform()->SetPosition({0, DistanceFor(2, c.fraction), 0});
        EXPECT_NEAR(rig.group->RelativeHeight(*camera), c.fraction, 1e-4f);
        EXPECT_EQ(rig.group->currentLOD(), c.level);
        rt.Step(); // LateUpdate shows only the current level
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rig.levels[i]->isVisible(), i == c.level) << "level " << i;
    }
}

TEST(LODGroupTest, ScaleAndOrthographicViewsCount) {
    Runtime rt;
    Camera* camera = MakeCamera(90);
    Rig rig = MakeCar();
    camera->transform()->SetPosition({0, 0, -DistanceFor(2, 0.2f)});
    EXPECT_EQ(rig.group->currentLOD(), 1);
    rig.group->transform()->SetLocalScale({1, 3, 1}); // the largest axis counts: 0.6 of the view
    EXPECT_EQ(rig.group->currentLOD(), 0);
    camera->orthographic = true;
    camera->orthographicSize = 50; // a 100-high view: 6 / 100
    EXPECT_NEAR(rig.group->RelativeHeight(*camera), 0.06f, 1e-5f);
    EXPECT_EQ(rig.group->currentLOD(), 2);
}

TEST(LODGroupTest, ForcedLevelAndNoCamera) {
    Runtime rt;
    Rig rig = MakeCar();
    EXPECT_EQ(rig.group->currentLOD(), 0); // no camera: the detailed level
    Camera* camera = MakeCamera(90);
    camera->transform()->SetPosition({0, 0, -1000});
    EXPECT_EQ(rig.group->currentLOD(), -1);
    rig.group->ForceLOD(1);
    EXPECT_EQ(rig.group->currentLOD(), 1);
    rt.Step();
    EXPECT_TRUE(rig.levels[1]->isVisible());
    EXPECT_FALSE(rig.levels[0]->isVisible());
    rig.group->ForceLOD(9); // clamped to the last level
    EXPECT_EQ(rig.group->currentLOD(), 2);
    rig.group->ForceLOD(-1);
    EXPECT_EQ(rig.group->currentLOD(), -1);
    rt.Step();
    for (auto* level : rig.levels)
        EXPECT_FALSE(level->isVisible());
    // Disabling the group hands visibility back to the renderers.
    rig.group->SetEnabled(false);
    for (auto* level : rig.levels)
        EXPECT_TRUE(level->isVisible());
    // A destroyed renderer in a level is skipped.
    rig.group->SetEnabled(true);
    Destroy(rig.levels[2]->gameObject());
    rt.Step();
    EXPECT_EQ(rig.group->currentLOD(), -1);
}
