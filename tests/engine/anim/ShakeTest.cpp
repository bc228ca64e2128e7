/*
 * Shakes a box and records its offset from the start after each frame. The path is random but
 * fixed by its seed, so the tests check properties rather than exact points: the limit per axis,
 * the return to the start, the fading, and equal paths for equal seeds. Durations are chosen to
 * fill whole frames, such as 0.5 s for 30, so that the last recorded frame is the end of the
 * shake.
 */
#include "engine/anim/Tweens.h"
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {

class ShakeTest : public ::testing::Test {
  protected:
    void TearDown() override { ResetProcessState(); }

    Transform* MakeBox(const char* name, Vector3 at) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetLocalPosition(at);
        return go->transform();
    }

    // Offsets from `from` after each of `frames` frames.
    std::vector<Vector3> Record(Transform* t, Vector3 from, int frames) {
        std::vector<Vector3> out;
        for (int i = 0; i < frames; ++i) {
            rt.Step();
            out.push_back(t->localPosition() - from);
        }
        return out;
    }

    Runtime rt;
};

// Snapping and fading are not set here and keep their defaults; a test that needs other values
// changes the result.
ShakeSettings Settings(Vector3 strength, int vibrato, float randomness, std::uint64_t seed) {
    ShakeSettings s;
    s.strength = strength;
    s.vibrato = vibrato;
    s.randomness = randomness;
    s.seed = seed;
    return s;
}

} // namespace

TEST_F(ShakeTest, ShakesWithinItsStrengthAndReturnsToTheStart) {
    const Vector3 start(5, 7, 1);
    Transform* box = MakeBox("Box", start);
    int completes = 0;
    Tweens::ShakePosition(box, 0.5f, Settings(Vector3(2, 2, 2), 10, 30, 42))->OnComplete([&] {
        ++completes;
    });
    std::vector<Vector3> path = Record(box, start, 30);
    float largest = 0;
    for (const Vector3& offset : path) {
        for (int axis = 0; axis < 3; ++axis) {
            // The limit holds for each axis on its own, so the length of the whole offset may be
            // greater than 2.
            EXPECT_LE(std::fabs(offset[axis]), 2.0f + 1e-4f);
            largest = std::max(largest, std::fabs(offset[axis]));
        }
    }
    EXPECT_GT(largest, 0.5f);
    // Compared exactly: the shake has to put the start position back, not merely come near it.
    EXPECT_EQ(box->localPosition(), start);
    EXPECT_EQ(completes, 1);
    // Fading out: the last stretch moves far less than the first.
    auto size = [](const Vector3& v) { return glm::length(v); };
    float early = 0;
    float late = 0;
    for (int i = 0; i < 8; ++i)
        early = std::max(early, size(path[static_cast<size_t>(i)]));
    // Frames 25 to 29. Frame 30 is left out because it is the start position itself.
    for (int i = 24; i < 29; ++i)
        late = std::max(late, size(path[static_cast<size_t>(i)]));
    EXPECT_LT(late, early * 0.5f);
}

// A loop lasts 0.2 s, or 12 frames, so each recording covers exactly one loop and its last entry
// is the return to the start.
TEST_F(ShakeTest, EndlessShakeComesBackToTheStartAtEveryLoopUntilKilled) {
    const Vector3 start(0, 0, 0);
    Transform* box = MakeBox("Box", start);
    TweenPtr shake = Tweens::ShakePosition(box, 0.2f, Settings(Vector3(3, 3, 0), 5, 30, 7))->SetLoops(-1);
    for (int loop = 1; loop <= 4; ++loop) {
        std::vector<Vector3> path = Record(box, start, 12);
        EXPECT_EQ(path.back(), Vector3(0, 0, 0)) << "loop " << loop;
        // Without this a shake that never moved would pass the check above.
        bool moved =
            std::any_of(path.begin(), path.end(), [](const Vector3& v) { return glm::length(v) > 0.1f; });
        EXPECT_TRUE(moved) << "loop " << loop;
    }
    // Five frames into the fifth loop, so the kill comes in the middle of a movement.
    rt.RunFrames(5);
    EXPECT_TRUE(shake->IsActive());
    shake->Kill(true); // completing an endless shake ends its current loop: back at the start
    EXPECT_EQ(box->localPosition(), start);
    EXPECT_FALSE(shake->IsActive());
}

// A strength of 0 keeps an axis still, even with a randomness of 90.
TEST_F(ShakeTest, StrengthPerAxisLimitsTheDirections) {
    const Vector3 start(1, 2, 3);
    Transform* box = MakeBox("Box", start);
    Tweens::ShakePosition(box, 0.5f, Settings(Vector3(3, 0, 0), 10, 90, 3));
    std::vector<Vector3> path = Record(box, start, 30);
    float largestX = 0;
    for (const Vector3& offset : path) {
        EXPECT_FLOAT_EQ(offset.y, 0.0f);
        EXPECT_FLOAT_EQ(offset.z, 0.0f);
        largestX = std::max(largestX, std::fabs(offset.x));
    }
    EXPECT_GT(largestX, 0.5f);
}

// The three shakes run side by side in the same frames. The first two stay equal only if each
// draws from its own seed and is not disturbed by the others.
TEST_F(ShakeTest, TheSeedDecidesThePath) {
    Transform* a = MakeBox("A", Vector3(0, 0, 0));
    Transform* b = MakeBox("B", Vector3(0, 0, 0));
    Transform* c = MakeBox("C", Vector3(0, 0, 0));
    Tweens::ShakePosition(a, 0.5f, Settings(Vector3(2, 2, 2), 10, 90, 11));
    Tweens::ShakePosition(b, 0.5f, Settings(Vector3(2, 2, 2), 10, 90, 11));
    Tweens::ShakePosition(c, 0.5f, Settings(Vector3(2, 2, 2), 10, 90, 12));
    bool differs = false;
    // Stops one frame before the end, where all three are back at the start and could not be told
    // apart.
    for (int i = 0; i < 29; ++i) {
        rt.Step();
        EXPECT_EQ(a->localPosition(), b->localPosition()) << "frame " << i + 1;
        differs = differs || glm::length(a->localPosition() - c->localPosition()) > 1e-3f;
    }
    EXPECT_TRUE(differs);
}

TEST_F(ShakeTest, SnappingKeepsWholeOffsets) {
    // The start is whole, so a whole offset shows as a whole position.
    Transform* box = MakeBox("Box", Vector3(10, 10, 0));
    ShakeSettings s = Settings(Vector3(5, 5, 0), 10, 90, 5);
    s.snapping = true;
    s.fadeOut = false;
    Tweens::ShakePosition(box, 1.0f, s);
    // Waypoints are whole; every sixth frame lands exactly on one (10 per second at 60 frames).
    for (int frame = 1; frame <= 60; ++frame) {
        rt.Step();
        // Between two waypoints the box is on its way and may be at a fraction, so those frames
        // are not checked.
        if (frame % 6 != 0) continue;
        Vector3 p = box->localPosition();
        EXPECT_NEAR(p.x, std::round(p.x), 1e-3f) << "frame " << frame;
        EXPECT_NEAR(p.y, std::round(p.y), 1e-3f) << "frame " << frame;
    }
    EXPECT_EQ(box->localPosition(), Vector3(10, 10, 0));
}
