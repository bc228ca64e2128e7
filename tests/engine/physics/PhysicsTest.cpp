/*
 * Runs the scene-wide queries of Physics against small sets of balls and boxes: overlaps, sphere
 * checks and raycasts. The helpers make one object per collider, and the tests then compare the
 * returned pointers with the ones they kept, which checks the order of results as well as their
 * content. Filters are varied one at a time: layer mask, trigger setting, enabled flag, active
 * flag and pending destruction. Layer names and the trigger setting outlive a Runtime, so the
 * fixture resets the process state around each test.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {
// Layer and position are set before the collider is added. The collider is returned because
// queries report colliders; the object is still reachable through gameObject().
SphereCollider* MakeBall(const char* name, const Vector3& position, int layer = 0) {
    auto* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(position);
    return go->AddComponent<SphereCollider>();
}

BoxCollider* MakeBox(const char* name, const Vector3& position, int layer = 0) {
    auto* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(position);
    return go->AddComponent<BoxCollider>();
}

// The reset before a test guards against state left by other tests in the process, and the one
// after it keeps this test's settings from leaking. The Runtime is a local of the test body, so it
// is already gone when TearDown runs.
class PhysicsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};
} // namespace

TEST_F(PhysicsTest, OverlapSphereNonAllocReturnsAtMostNInCreationOrder) {
    Runtime rt;
    std::vector<Collider*> balls;
    // The balls stand at x = 4, 3, 2, 1, 0, so creation order is the reverse of x order and
    // differs from order by distance to the query centre at x = 2. Results sorted either way would
    // fail.
    for (int i = 0; i < 5; ++i)
        balls.push_back(MakeBall("Car", {static_cast<float>(4 - i), 0, 0}));
    MakeBall("FarAway", {50, 0, 0});

    Collider* results[8] = {};
    struct Case {
        int maxResults;
        int expected;
    };
    for (const Case& c : {Case{3, 3}, Case{5, 5}, Case{8, 5}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "max " << c.maxResults);
        // Without clearing, pointers left by the previous case would hide whether this call wrote
        // past its count.
        std::fill(std::begin(results), std::end(results), nullptr);
        const int count = Physics::OverlapSphereNonAlloc({2, 0, 0}, 10, results, c.maxResults);
        ASSERT_EQ(count, c.expected);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(results[i], balls[static_cast<size_t>(i)]);
        // count is at most 5 here, so this index stays inside the eight slots.
        EXPECT_EQ(results[count], nullptr); // nothing written past the count
    }
    // A null buffer gives 0 even with room for 8 claimed. The two calls with a radius of -1 and
    // NaN likewise find nothing.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({2, 0, 0}, 10, nullptr, 8), 0);
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, 10).size(), 5u);
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, -1).size(), 0u);
    EXPECT_EQ(Physics::OverlapSphere({2, 0, 0}, NAN).size(), 0u);
    // Touching counts: ball 0 (radius 0.5) reaches x = 4.5.
    EXPECT_EQ(Physics::OverlapSphere({5, 0, 0}, 0.5f), std::vector<Collider*>{balls[0]});
    // The sphere now reaches down to x = 5 - 0.49 = 4.51 and leaves a gap of 0.01.
    EXPECT_TRUE(Physics::OverlapSphere({5, 0, 0}, 0.49f).empty());
}

TEST_F(PhysicsTest, OverlapsRespectLayersTriggersAndDisabledColliders) {
    Runtime rt;
    LayerMask::Define(8, "Cars");
    Collider* plain = MakeBall("Plain", {0, 0, 0});
    Collider* car = MakeBall("Car", {0.5f, 0, 0}, 8);
    Collider* trigger = MakeBall("Gate", {-0.5f, 0, 0});
    trigger->isTrigger = true;
    Collider* disabled = MakeBall("Off", {0, 0.5f, 0});
    disabled->SetEnabled(false);
    Collider* hidden = MakeBall("Hidden", {0, -0.5f, 0});
    hidden->gameObject()->SetActive(false);
    Collider* doomed = MakeBall("Doomed", {0, 0, 0.5f});
    Destroy(doomed->gameObject()); // out of queries at once, though removed only at the frame's end

    using V = std::vector<Collider*>;
    // All six balls lie within the query sphere, so what is missing was filtered out and not out
    // of reach. Triggers are included unless told otherwise.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2), (V{plain, car, trigger}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2, LayerMask::GetMask({"Cars"})), (V{car}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2, ~LayerMask::GetMask({"Cars"})), (V{plain, trigger}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2, Physics::ALL_LAYERS, QueryTriggerInteraction::IGNORE),
              (V{plain, car}));
    // The global setting applies when a query names no trigger mode. The explicit COLLIDE below
    // overrides it, as IGNORE above overrode the opposite setting.
    Physics::SetQueriesHitTriggers(false);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2), (V{plain, car}));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2, Physics::ALL_LAYERS, QueryTriggerInteraction::COLLIDE),
              (V{plain, car, trigger}));
    ResetProcessState();
    EXPECT_TRUE(Physics::queriesHitTriggers());

    // The reset restores the trigger setting but leaves the colliders of the running Runtime in
    // place, so the car is still found. From here on its layer is given as the bit 1 << 8 and not
    // by name.
    Collider* results[4];
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 2, results, 4, 1 << 8), 1);
    EXPECT_EQ(results[0], car);
    EXPECT_TRUE(Physics::CheckSphere({0.5f, 0, 0}, 0.1f, 1 << 8));
    // The car's ball begins at x = 0 and this sphere ends at -0.4. The gate does lie here, but on
    // layer 0, outside the mask.
    EXPECT_FALSE(Physics::CheckSphere({-0.5f, 0, 0}, 0.1f, 1 << 8));
}

TEST_F(PhysicsTest, RaycastFindsTheNearestHitOnTheAskedLayers) {
    Runtime rt;
    LayerMask::Define(9, "Board");
    // Created from farthest to nearest, so a query that returned the first hit in creation order
    // would give the wrong box.
    BoxCollider* far = MakeBox("Far", {0, 0, 10});
    BoxCollider* near = MakeBox("Near", {0, 0, 5}, 9);
    BoxCollider* ignored = MakeBox("Ignored", {0, 0, 2}, LayerMask::IGNORE_RAYCAST);
    const Ray ray({0, 0, 0}, {0, 0, 1});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, near); // the Ignore Raycast layer is skipped unless asked for
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100, Physics::ALL_LAYERS));
    EXPECT_EQ(hit.collider, ignored);
    ASSERT_TRUE(Physics::Raycast(ray, hit, 100, ~LayerMask::GetMask({"Board"})));
    EXPECT_EQ(hit.collider, ignored); // a hand-made mask takes Ignore Raycast unless it leaves it out
    ASSERT_TRUE(
        Physics::Raycast(ray, hit, 100, Physics::DEFAULT_RAYCAST_LAYERS & ~LayerMask::GetMask({"Board"})));
    EXPECT_EQ(hit.collider, far);
    // The nearest box allowed by the default mask starts at 4.5, beyond the limit of 4. The one at
    // 1.5 is in reach but on the skipped layer.
    EXPECT_FALSE(Physics::Raycast(ray, hit, 4));
    near->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.collider, far);
    near->SetEnabled(true);

    // Hits come back sorted by distance: 1.5, 4.5, 9.5. The near box had to be enabled again above
    // for the count to be 3.
    const auto all = Physics::RaycastAll(ray, 100, Physics::ALL_LAYERS);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, ignored);
    EXPECT_EQ(all[1].collider, near);
    EXPECT_EQ(all[2].collider, far);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, -1}), hit));
}
