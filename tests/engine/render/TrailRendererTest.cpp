#include "engine/render/TrailRenderer.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pitlane::engine;

namespace {
// Moves its object along +x by one unit a frame, before trails record (Update runs before LateUpdate).
class Mover : public Component {
  public:
    void Update() override { transform()->Translate({1, 0, 0}, true); }
};

struct TrailRig {
    TrailRenderer* trail;
    Mover* mover;
};

TrailRig MakeTrail(float seconds) {
    auto* go = GameObject::Create("Car");
    auto* mover = go->AddComponent<Mover>();
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = seconds;
    return {trail, mover};
}
} // namespace

TEST(TrailRendererTest, RecordsEachFrameAndDropsPointsOlderThanItsTime) {
    Runtime rt;
    // 0.26 s is 15.6 frames: a point recorded at frame f is dropped at frame f + 16.
    auto [trail, mover] = MakeTrail(0.26f);
    for (int frame = 1; frame <= 10; ++frame) {
        rt.Step();
        ASSERT_EQ(trail->positionCount(), frame);
        EXPECT_EQ(trail->GetPosition(frame - 1), Vector3(static_cast<float>(frame), 0, 0)); // newest last
    }
    rt.RunFrames(20);
    // At frame 30 the points of frames 15..30 are young enough.
    EXPECT_EQ(trail->positionCount(), 16);
    EXPECT_EQ(trail->GetPosition(0), Vector3(15, 0, 0));
    for (const auto& p : trail->points())
        EXPECT_LE(rt.time().time - p.time, 0.26);

    // Standing still records nothing new while the old points run out ...
    mover->SetEnabled(false);
    rt.RunFrames(15);
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vector3(30, 0, 0));
    EXPECT_NEAR(trail->points()[0].time, 30 / 60.0, 1e-9);
    // ... until the trail is a single fresh point where the car stands.
    rt.Step();
    ASSERT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(trail->GetPosition(0), Vector3(30, 0, 0));
    EXPECT_NEAR(trail->points()[0].time, rt.time().time, 1e-9);
}

TEST(TrailRendererTest, StopsRecordingWhenNotEmittingAndClears) {
    Runtime rt;
    auto [trail, mover] = MakeTrail(1);
    rt.RunFrames(5);
    ASSERT_EQ(trail->positionCount(), 5);
    trail->emitting = false;
    rt.RunFrames(5);
    EXPECT_EQ(trail->positionCount(), 5); // kept until they expire
    rt.RunFrames(60);
    EXPECT_EQ(trail->positionCount(), 0);
    trail->emitting = true;
    rt.RunFrames(3);
    EXPECT_EQ(trail->positionCount(), 3);
    trail->Clear();
    EXPECT_EQ(trail->positionCount(), 0);
    rt.Step();
    EXPECT_EQ(trail->positionCount(), 1);
}

TEST(TrailRendererTest, MinVertexDistanceSpacesThePoints) {
    Runtime rt;
    auto [trail, mover] = MakeTrail(10);
    trail->minVertexDistance = 2.5f; // the car moves 1 a frame: every third frame adds a point
    rt.RunFrames(10);
    ASSERT_EQ(trail->positionCount(), 4);
    EXPECT_EQ(trail->GetPosition(0), Vector3(1, 0, 0));
    EXPECT_EQ(trail->GetPosition(1), Vector3(4, 0, 0));
    EXPECT_EQ(trail->GetPosition(3), Vector3(10, 0, 0));
}

TEST(TrailRendererTest, WidthAndColourAlongTheTrail) {
    Runtime rt;
    auto [trail, mover] = MakeTrail(1);
    trail->startWidth = 0.8f;
    trail->endWidth = 0.2f;
    trail->colorGradient = Gradient::Between(Color::White(), Color::Red().WithAlpha(0));
    EXPECT_FLOAT_EQ(trail->WidthAt(0), 0.8f);
    EXPECT_FLOAT_EQ(trail->WidthAt(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(trail->WidthAt(2), 0.2f);
    EXPECT_FLOAT_EQ(trail->ColorAt(1).a, 0);
    EXPECT_FLOAT_EQ(trail->ColorAt(0.5f).g, 0.5f);
}

TEST(TrailRendererTest, UndrawnFramesRecordNoPointsAndTheDumpLeavesTheCountOut) {
    for (bool drawn : {true, false}) {
        Runtime rt;
        rt.SetDrawsFrames(drawn);
        TrailRig rig = MakeTrail(1);
        rt.RunFrames(10);
        EXPECT_EQ(rig.trail->positionCount(), drawn ? 10 : 0);
        nlohmann::ordered_json out;
        rig.trail->Describe(out);
        EXPECT_EQ(out.contains("positions"), drawn);
        EXPECT_EQ(out["emitting"], true);
    }
}
