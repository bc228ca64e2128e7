// Key tracks of animation clips: they move objects below the animator, blend between keys, hold at the
// ends, loop with the clip, and a faulty track is refused with a clear line.

#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"

#include <gtest/gtest.h>

namespace pitlane::engine {
namespace {

// The box is a child of the object that carries the animator, and the tracks name it by target.
// The library is given to this animator directly, so no default library is needed.
TEST(AnimationTrackTest, TracksMoveTheirTargetBetweenKeys) {
    ResetProcessState();
    auto loaded = AnimationLibrary::Parse(R"({"controllers": {"Mover": {
        "parameters": {}, "defaultState": "Go",
        "states": {"Go": {"duration": 2, "loop": true, "tracks": [
            {"target": "Box", "property": "position", "keys": [[0, 0, 0, 0], [1, 10, 0, 20], [2, 10, 0, 20]]},
            {"target": "Box", "property": "rotation", "keys": [[0, 0, 0, 0], [2, 0, 90, 0]]}]}}}}})");
    ASSERT_TRUE(loaded.ok()) << loaded.errors.front();
    Runtime runtime;
    runtime.BeginBuild();
    GameObject* root = GameObject::Create("Root");
    Transform* box = GameObject::Create("Box", root->transform())->transform();
    auto* anim = root->AddComponent<Animator>();
    anim->library = loaded.library;
    anim->controller = "Mover";
    runtime.EndBuild();
    // Advances add up to 0.5, 1, 1.75 and 2.25 s. At 1.75 s the position holds between two equal
    // keys while the yaw reaches 90 * 1.75 / 2 = 78.75. The last step wraps the 2 s loop to 0.25
    // s, giving x = 2.5 and yaw 11.25.
    const struct {
        double advance;
        Vector3 position;
        float yaw;
    } steps[] = {{0.5, {5, 0, 10}, 22.5f},
                 {0.5, {10, 0, 20}, 45},
                 {0.75, {10, 0, 20}, 78.75f},
                 {0.5, {2.5f, 0, 5}, 11.25f}};
    for (const auto& s : steps) {
        anim->Advance(s.advance);
        EXPECT_NEAR(box->localPosition().x, s.position.x, 1e-3f);
        EXPECT_NEAR(box->localPosition().z, s.position.z, 1e-3f);
        EXPECT_NEAR(box->localEulerAngles().y, s.yaw, 1e-2f);
    }
}

// In order: an empty target, a property that is not accepted, a key of three numbers instead of
// four, key times that run backwards, and a key at 3 s in a 2 s clip.
TEST(AnimationTrackTest, FaultyTracksAreRefusedWithALine) {
    const char* cases[] = {
        R"({"target": "", "property": "position", "keys": [[0, 0, 0, 0]]})",
        R"({"target": "A", "property": "scale", "keys": [[0, 0, 0, 0]]})",
        R"({"target": "A", "property": "position", "keys": [[0, 0, 0]]})",
        R"({"target": "A", "property": "position", "keys": [[1, 0, 0, 0], [0.5, 0, 0, 0]]})",
        R"({"target": "A", "property": "position", "keys": [[3, 0, 0, 0]]})",
    };
    for (const char* track : cases) {
        const std::string text =
            std::string(R"({"clips": {"C": {"duration": 2, "tracks": [)") + track + "]}}}";
        auto loaded = AnimationLibrary::Parse(text);
        EXPECT_FALSE(loaded.ok()) << track;
        // A refused clip is left out, but the library itself still exists and can be asked.
        EXPECT_EQ(loaded.library->FindClip("C"), nullptr) << track;
    }
}

} // namespace
} // namespace pitlane::engine
