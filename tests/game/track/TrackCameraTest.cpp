// The track camera and dioramas (stored angle, jumps, eased flights, the fly-in origin kept on the finish
// line), the new-track reveal's animation events, and the slot cursor's flight.

#include "game/track/TrackCamera.h"

#include "engine/anim/Animator.h"
#include "game/garage/NewTrackShim.h"
#include "game/garage/TrackCursor.h"
#include "game/track/TrackVisuals.h"
#include "tests/game/track/TrackFixture.h"

#include <gtest/gtest.h>

namespace pitlane::game::test {
namespace {

using garage::Diorama;
using garage::TrackCamera;

// Runs a started garage with an added test diorama of two camera angles, and checks where the
// shared camera stands after each call or stretch of simulated time. The tests write the stored
// "cameraAngle" preference, call the diorama, step the runtime and compare the camera's position
// with the angle transforms. The base set-up and StartGarage come first, because SetUp asserts on
// the camera instance straight after them. The later tests do without this diorama and use the
// plainer fixtures.
class TrackCameraTest : public TrackFixture {
  protected:
    void SetUp() override {
        TrackFixture::SetUp();
        StartGarage();
        camera = TrackCamera::Instance();
        ASSERT_NE(camera, nullptr);
        engine::GameObject* go = engine::GameObject::Create("TestDiorama");
        diorama = go->AddComponent<Diorama>();
        diorama->finishLine = engine::GameObject::Create("Line", go->transform())->transform();
        // The two spots are about 36.4 units apart (differences of 30, 5 and 20), which gives the
        // fractions of the whole distance below their scale.
        const engine::Vector3 spots[] = {{0, 10, -20}, {30, 5, 0}};
        for (const auto& spot : spots) {
            engine::Transform* t = engine::GameObject::Create("Angle", go->transform())->transform();
            t->SetPosition(spot);
            t->SetRotation(engine::Euler(20, spot.x, 0));
            diorama->cameraAngles.emplace_back(t);
        }
    }
    engine::Vector3 CameraAt() const { return camera->transform()->position(); }
    engine::Vector3 Angle(size_t i) const { return diorama->cameraAngles[i]->position(); }

    TrackCamera* camera = nullptr;
    Diorama* diorama = nullptr;
};

TEST_F(TrackCameraTest, AStoredAngleBeyondTheDioramasAnglesFallsBackToTheFirst) {
    // The diorama has angles 0 and 1, so 3 is out of range. The fallback must also overwrite the
    // preference, otherwise the bad index would come back on the next read.
    prefs.SetInt("cameraAngle", 3);
    diorama->GoToDefaultCameraAngle();
    EXPECT_EQ(CameraAt(), Angle(0)) << "an instant jump";
    EXPECT_EQ(prefs.GetInt("cameraAngle", -1), 0);
    EXPECT_EQ(diorama->SelectedIndex(), 0);

    prefs.SetInt("cameraAngle", 1);
    diorama->GoToDefaultCameraAngle();
    EXPECT_EQ(CameraAt(), Angle(1));
}

TEST_F(TrackCameraTest, CyclingFromTheLastAngleFliesEasedToTheFirst) {
    prefs.SetInt("cameraAngle", 1);
    diorama->GoToDefaultCameraAngle();
    // From index 1 of two the next index wraps to 0. The preference holds the new index at once,
    // while the camera is still on its way.
    diorama->CycleCameraAngle();
    EXPECT_EQ(prefs.GetInt("cameraAngle", -1), 0);
    EXPECT_TRUE(camera->flying());

    // The waits add up: the distances are taken at about 0.1 s and 0.4 s, the landing at 0.9 s.
    // Under 15% of the way (about 5.5 units) at the first reading shows the slow start.
    RunSeconds(0.1);
    const float early = glm::distance(CameraAt(), Angle(1));
    RunSeconds(0.3);
    const float middle = glm::distance(CameraAt(), Angle(1));
    const float whole = glm::distance(Angle(0), Angle(1));
    EXPECT_LT(early, 0.15f * whole) << "an eased start";
    EXPECT_GT(middle, 0.3f * whole);
    EXPECT_LT(middle, 0.7f * whole);

    RunSeconds(0.5);
    // Exact equality, so the flight has to end on the target itself and not merely close to it.
    EXPECT_EQ(CameraAt(), Angle(0));
    EXPECT_FALSE(camera->flying());
}

TEST_F(TrackCameraTest, ASecondPressDuringAFlightRestartsFromWhereTheCameraIs) {
    prefs.SetInt("cameraAngle", 0);
    diorama->GoToDefaultCameraAngle();
    diorama->CycleCameraAngle(); // towards angle 1
    RunSeconds(0.4);
    const engine::Vector3 midway = CameraAt();
    diorama->CycleCameraAngle(); // back towards angle 0
    Step();
    // One frame after the second press the camera may have moved by less than 5% of the whole
    // distance, about 1.8 units. A restart from angle 1 instead of the current position would show
    // as a larger jump.
    EXPECT_LT(glm::distance(CameraAt(), midway), 0.05f * glm::distance(Angle(0), Angle(1)));
    RunSeconds(0.9);
    EXPECT_EQ(CameraAt(), Angle(0));
}

TEST_F(TrackCameraTest, TheTracksOwnDioramasPlaceTheCameraWhenATrackBecomesCurrent) {
    garage::RaceTrack* road = Road();
    ASSERT_NE(road, nullptr);
    auto* own = dynamic_cast<Diorama*>(road->Diorama());
    ASSERT_NE(own, nullptr);
    if (own->cameraAngles.empty()) GTEST_SKIP() << "this road has no camera placements";
    prefs.SetInt("cameraAngle", 0);
    // No frame is stepped before the check, so the switch itself has to place the camera.
    Area()->SwitchTracks(road);
    EXPECT_EQ(CameraAt(), own->cameraAngles[0]->position());
}

TEST_F(TrackCameraTest, TheRevealsEventsLockInputAndSwitchToTheStoredTrack) {
    auto* shim = garage::NewTrackShim::Instance();
    ASSERT_NE(shim, nullptr);
    prefs.SetInt("highestTrack", 2);
    shim->DoTransition();
    // The reveal is driven by stepping: input is locked within two frames, the track has changed
    // about a second in, and the lock is gone about a second after that.
    Step(2);
    EXPECT_TRUE(garage::NewTrackShim::disableInput);
    RunSeconds(1.0);
    EXPECT_EQ(Road(), Area()->tracks[2].Get());
    RunSeconds(1.0);
    EXPECT_FALSE(garage::NewTrackShim::disableInput);
}

TEST_F(TrackFixture, ASlotCursorLandsAfterAFifthOfASecondFillsTheSlotAndGoesBackASecondLater) {
    StartGarage();
    Put(0, 1);
    Drag(Centre(Space(0)), Centre("Garage/Canvas/TrackArea"));
    auto cursors = engine::GameObject::FindObjectsOfType<garage::ActiveCarCursor>();
    ASSERT_EQ(cursors.size(), 1u);
    garage::ActiveCarCursor* cursor = cursors[0];
    EXPECT_EQ(cursor->index, 0);
    EXPECT_FALSE(cursor->landed());
    engine::Animator* slot = Area()->activeCarIcons[0]->GetComponent<engine::Animator>();

    // A quarter of a second is just past the flight's fifth. The slot's animator then gets two
    // more frames to reach its state.
    RunSeconds(0.25);
    EXPECT_TRUE(cursor->landed());
    EXPECT_EQ(cursor->transform()->position(), cursor->destination);
    Step(2);
    EXPECT_TRUE(slot->IsInState("Full"));

    RunSeconds(1.0);
    EXPECT_TRUE(engine::GameObject::FindObjectsOfType<garage::ActiveCarCursor>().empty())
        << "back in the pool";

    // A reused cursor starts with cleared trails.
    Put(1, 1);
    Drag(Centre(Space(1)), Centre("Garage/Canvas/TrackArea"));
    cursors = engine::GameObject::FindObjectsOfType<garage::ActiveCarCursor>();
    ASSERT_EQ(cursors.size(), 1u);
    EXPECT_EQ(cursors[0], cursor) << "the pooled copy again";
    EXPECT_EQ(cursor->index, 1);
    auto* trail = cursor->GetComponent<engine::TrailRenderer>();
    ASSERT_NE(trail, nullptr);
    // Points left over from the first flight would make the count larger and draw a streak from
    // the old place to the new one.
    EXPECT_LE(trail->positionCount(), 1);
}

TEST_F(GameFixture, ScrolledTexturesMoveByTheirRateAndRenderOrderReachesActiveRenderersOnly) {
    auto* scroller = Spawn<garage::ScrollingUVs>("Water", [](garage::ScrollingUVs& s) {
        s.gameObject()->AddComponent<engine::Renderer>();
        s.uvAnimationRate = {0.5f, -1};
    });
    // Sixty steps make one second, so the offset equals the rate. Another second with the renderer
    // off would add 0.5 again if scrolling went on.
    Step(60);
    const engine::Vector2 offset = scroller->GetComponent<engine::Renderer>()->textureOffset();
    EXPECT_NEAR(offset.x, 0.5f, 1e-3f);
    EXPECT_NEAR(offset.y, -1.0f, 1e-3f);
    scroller->GetComponent<engine::Renderer>()->SetEnabled(false);
    Step(60);
    EXPECT_NEAR(scroller->GetComponent<engine::Renderer>()->textureOffset().x, 0.5f, 1e-3f)
        << "held while off";

    runtime().BeginBuild();
    engine::GameObject* root = engine::GameObject::Create("Props");
    auto* own = root->AddComponent<engine::Renderer>();
    engine::GameObject* off = engine::GameObject::Create("Off", root->transform());
    auto* hidden = off->AddComponent<engine::Renderer>();
    // The child is switched off before the build ends, so the queue value meets an inactive
    // renderer, whose property still reads 0.
    off->SetActive(false);
    root->AddComponent<garage::SetRenderQueue>()->queue = 3100;
    runtime().EndBuild();
    EXPECT_FLOAT_EQ(own->GetFloat(garage::SetRenderQueue::RENDER_QUEUE_PROPERTY), 3100);
    EXPECT_FLOAT_EQ(hidden->GetFloat(garage::SetRenderQueue::RENDER_QUEUE_PROPERTY), 0);
}

} // namespace
} // namespace pitlane::game::test
