/*
 * Fires rays, closest-point queries and sphere overlaps at box, sphere and capsule colliders and
 * compares the results with values worked out by hand. The ray shape tests fill tables of RayCase
 * rows and pass them to CheckRays, which calls Collider::Raycast directly, with no Physics query
 * in between. Scale, turn, parent and offset are set on the transform or collider first, so the
 * expected numbers are in world units. A Runtime is declared at the top of each test, before the
 * first game object is made, and the pointers returned by Create and AddComponent are used without
 * being deleted here.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Runtime.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {
// Compares axis by axis with an absolute tolerance, so a failure names the axis that is off. The
// reported line is inside this helper; in CheckRays the SCOPED_TRACE is what tells which case
// failed.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

const float H = std::sqrt(0.5f); // cos 45 = sin 45

// A ray whose direction is set by hand and left unnormalised.
Ray LongRay(const Vector3& origin, const Vector3& direction) {
    // The fields are assigned one by one instead of going through the two-argument constructor, so
    // Raycast receives the direction at the length given here.
    Ray ray;
    ray.origin = origin;
    ray.direction = direction;
    return ray;
}

// One row of a ray table. distance and normal are compared only when hits is true, so rows for
// misses fill them with 0 and {}.
struct RayCase {
    const char* name;
    Ray ray;
    float maxDistance;
    bool hits;
    float distance;
    Vector3 normal;
};

void CheckRays(const Collider& collider, const std::vector<RayCase>& cases) {
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        // A hit distance cannot be negative, so -1 shows whether a miss wrote to the result.
        hit.distance = -1;
        const bool hits = collider.Raycast(c.ray, hit, c.maxDistance);
        // A failed ASSERT returns from CheckRays only: the remaining rows of this table are
        // skipped, but the calling test goes on to its next table.
        ASSERT_EQ(hits, c.hits);
        if (!hits) {
            EXPECT_EQ(hit.distance, -1); // a miss leaves the hit alone
            continue;
        }
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        ExpectNear(hit.normal, c.normal);
        // The point is rebuilt from the normalised direction, so a ray with direction (0, 0, 5)
        // passes only if distance is in world units and not in multiples of that length. The
        // zero-direction row expects a miss and so leaves the loop body earlier; normalising it
        // here would give NaN.
        ExpectNear(hit.point, c.ray.origin + glm::normalize(c.ray.direction) * c.distance, 1e-3f);
        EXPECT_EQ(hit.collider, &collider);
        EXPECT_EQ(hit.transform(), collider.transform());
    }
}
} // namespace

TEST(ColliderTest, RayAgainstATurnedScaledBox) {
    Runtime rt;
    // A unit box stretched to 2 x 1 x 1 and turned 45 degrees right, centred at (2, 0, 5).
    auto* go = GameObject::Create("Crate");
    go->transform()->SetPosition({2, 0, 5});
    go->transform()->SetEulerAngles({0, 45, 0});
    go->transform()->SetLocalScale({2, 1, 1});
    auto* box = go->AddComponent<BoxCollider>();
    // A turn of 45 degrees about y takes x to (cos 45, 0, -sin 45) and z to (sin 45, 0, cos 45).
    // The expected normals are these axes or their negatives.
    const Vector3 localX(H, 0, -H), localZ(H, 0, H); // the box's own axes in the world
    // Along world +z the ray meets the box's -z face (half depth 0.5) first: 5 - 0.5 / cos 45.
    const float faceHit = 5 - 0.5f / H;
    // faceHit is 5 - 0.7071 = 4.2929, and the two limits 0.01 either side of it pin down
    // maxDistance. The top is at y = 0.5, between the rays at 0.45 and 0.55. Along the long axis
    // the half length is 1, so a start 10 away gives 9. The rightmost corner is at x = 2 + (1 +
    // 0.5) * 0.7071 = 3.06, so the ray at 3.1 passes it. A ray that starts inside counts as a
    // miss.
    CheckRays(
        *box,
        {
            {"front face", Ray({2, 0, 0}, {0, 0, 1}), 100, true, faceHit, -localZ},
            {"unnormalised direction", LongRay({2, 0, 0}, {0, 0, 5}), 100, true, faceHit, -localZ},
            {"high but inside", Ray({2, 0.45f, 0}, {0, 0, 1}), 100, true, faceHit, -localZ},
            {"over the top", Ray({2, 0.55f, 0}, {0, 0, 1}), 100, false, 0, {}},
            {"along its long axis", Ray(Vector3(2, 0, 5) + localX * 10.0f, -localX), 100, true, 9, localX},
            {"beside the corner", Ray({3.1f, 0, 0}, {0, 0, 1}), 100, false, 0, {}},
            {"pointing away", Ray({2, 0, 0}, {0, 0, -1}), 100, false, 0, {}},
            {"from inside", Ray({2, 0, 5}, {0, 0, 1}), 100, false, 0, {}},
            {"short of it", Ray({2, 0, 0}, {0, 0, 1}), faceHit - 0.01f, false, 0, {}},
            {"just reaching", Ray({2, 0, 0}, {0, 0, 1}), faceHit + 0.01f, true, faceHit, -localZ},
            {"zero direction", Ray({2, 0, 0}, {0, 0, 0}), 100, false, 0, {}},
        });
    // A box offset from its object and scaled by a parent moves with both.
    auto* parent = GameObject::Create("Board");
    parent->transform()->SetLocalScale({2, 2, 2});
    auto* child = GameObject::Create("Slot", parent->transform());
    auto* offset = child->AddComponent<BoxCollider>();
    offset->center = {0, 0, 3}; // 6 world units ahead
    offset->size = {1, 1, 1};   // 2 world units deep
    // The near face is at z = 6 - 1 = 5 and the ray starts at z = -10, hence 15.
    CheckRays(*offset, {{"scaled offset box", Ray({0, 0, -10}, {0, 0, 1}), 100, true, 15, {0, 0, -1}}});
}

TEST(ColliderTest, RayAgainstAScaledSphere) {
    Runtime rt;
    auto* go = GameObject::Create("Ball");
    go->transform()->SetPosition({0, 0, 10});
    // Uneven on purpose of the check: a sphere stays round, so one axis has to decide its radius,
    // while the centre is scaled axis by axis. The world centre becomes (0, 3, 10).
    go->transform()->SetLocalScale({1, 3, 2});
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->radius = 0.5f;      // scaled by the largest axis: 1.5
    sphere->center = {0, 1, 0}; // scaled: 3 up
    EXPECT_FLOAT_EQ(sphere->worldRadius(), 1.5f);
    // The ray at y = 4.4 passes 1.4 above the centre, so it enters sqrt(2.25 - 1.96) = 0.5385
    // before z = 10, at about 9.4615.
    const float offCentre = 10 - std::sqrt(1.5f * 1.5f - 1.4f * 1.4f);
    // The top is at y = 3 + 1.5 = 4.5, so 4.4 hits and 4.6 misses. Dead centre gives 10 - 1.5 =
    // 8.5, which a limit of 8 does not reach.
    CheckRays(*sphere, {
                           {"dead centre", Ray({0, 3, 0}, {0, 0, 1}), 100, true, 8.5f, {0, 0, -1}},
                           {"off centre", Ray({0, 4.4f, 0}, {0, 0, 1}), 100, true, offCentre,
                            glm::normalize(Vector3(0, 1.4f, offCentre - 10))},
                           {"above", Ray({0, 4.6f, 0}, {0, 0, 1}), 100, false, 0, {}},
                           {"behind the origin", Ray({0, 3, 20}, {0, 0, 1}), 100, false, 0, {}},
                           {"from inside", Ray({0, 3.5f, 10}, {1, 0, 0}), 100, false, 0, {}},
                           {"out of reach", Ray({0, 3, 0}, {0, 0, 1}), 8, false, 0, {}},
                       });
}

TEST(ColliderTest, RayAgainstCapsules) {
    Runtime rt;
    // Upright: ends at y = +-1 with radius 0.5, 3 tall.
    auto* upright = GameObject::Create("Post")->AddComponent<CapsuleCollider>();
    upright->radius = 0.5f;
    upright->height = 3;
    // The direction is left at its default, and the numbers hold only if that is the y axis. The
    // ray at y = 1.3 is 0.3 above the upper end's centre, where the cap is sqrt(0.25 - 0.09) = 0.4
    // wide to each side: distance 5 - 0.4 = 4.6, normal (-0.4, 0.3) / 0.5 = (-0.8, 0.6). Along the
    // axis the tip is at 1.5, so 10 - 1.5 = 8.5.
    CheckRays(*upright, {
                            {"side", Ray({-5, 0, 0}, {1, 0, 0}), 100, true, 4.5f, {-1, 0, 0}},
                            {"upper end", Ray({-5, 1.3f, 0}, {1, 0, 0}), 100, true, 4.6f, {-0.8f, 0.6f, 0}},
                            {"down the axis", Ray({0, 10, 0}, {0, -1, 0}), 100, true, 8.5f, {0, 1, 0}},
                            {"up the axis", Ray({0, -10, 0}, {0, 1, 0}), 100, true, 8.5f, {0, -1, 0}},
                            {"over the top", Ray({-5, 1.6f, 0}, {1, 0, 0}), 100, false, 0, {}},
                            {"beside", Ray({-5, 0, 0.6f}, {1, 0, 0}), 100, false, 0, {}},
                            {"from inside", Ray({0, 0.9f, 0.2f}, {1, 0, 0}), 100, false, 0, {}},
                            {"short", Ray({-5, 0, 0}, {1, 0, 0}), 4, false, 0, {}},
                        });

    // Lying along its x axis, stretched twice along it and turned to run along world z: ends at
    // z = +-2.5, 6 long.
    auto* lying = GameObject::Create("Log");
    lying->transform()->SetPosition({0, 0, 0});
    lying->transform()->SetEulerAngles({0, 90, 0});
    lying->transform()->SetLocalScale({2, 1, 1});
    auto* log = lying->AddComponent<CapsuleCollider>();
    // Names the capsule's local axis, before the turn. The scale of 2 on that axis stretches the
    // height from 3 to 6, and the radius keeps 0.5 because the other two scales are 1.
    log->direction = CapsuleCollider::X_AXIS;
    log->radius = 0.5f;
    log->height = 3;
    // The tips are at z = +-3, so the end-on ray travels 10 - 3 = 7 and the one at z = 3.1 misses.
    // At z = 2.4 the ray still meets the straight part, which ends at 2.5, so the normal has no z
    // component.
    CheckRays(*log, {
                        {"end on", Ray({0, 0, 10}, {0, 0, -1}), 100, true, 7, {0, 0, 1}},
                        {"side near an end", Ray({-5, 0, 2.4f}, {1, 0, 0}), 100, true, 4.5f, {-1, 0, 0}},
                        {"past the end", Ray({-5, 0, 3.1f}, {1, 0, 0}), 100, false, 0, {}},
                    });

    // Radius scaled up until the capsule is a ball: height never falls below two radii.
    auto* ballGo = GameObject::Create("Ball");
    ballGo->transform()->SetLocalScale({1, 1, 3});
    auto* ball = ballGo->AddComponent<CapsuleCollider>();
    ball->radius = 0.5f;
    ball->height = 3;
    // The z scale of 3 makes the radius 1.5 while the height along y stays 3, exactly two radii,
    // so no straight part is left. Both rays then travel 5 - 1.5 = 3.5.
    CheckRays(*ball, {{"a ball", Ray({-5, 0, 0}, {1, 0, 0}), 100, true, 3.5f, {-1, 0, 0}},
                      {"a ball from above", Ray({0, 5, 0}, {0, -1, 0}), 100, true, 3.5f, {0, 1, 0}}});
}

TEST(ColliderTest, DisabledOrInactiveCollidersAreNotHit) {
    Runtime rt;
    auto* go = GameObject::Create("Crate");
    auto* box = go->AddComponent<BoxCollider>();
    const Ray ray({0, 0, -5}, {0, 0, 1});
    RaycastHit hit;
    // Proves that the ray hits while the box is enabled and active, so the misses below come from
    // the one thing changed before them.
    ASSERT_TRUE(box->Raycast(ray, hit, 100));
    box->SetEnabled(false);
    EXPECT_FALSE(box->Raycast(ray, hit, 100));
    box->SetEnabled(true);
    go->SetActive(false);
    EXPECT_FALSE(box->Raycast(ray, hit, 100));
    go->SetActive(true);
    // The box is enabled and active again here, so the negative limit alone causes the miss, and
    // NaN alone the next one.
    EXPECT_FALSE(box->Raycast(ray, hit, -1));
    EXPECT_FALSE(box->Raycast(ray, hit, NAN));
}

TEST(ColliderTest, ClosestPointsAndBounds) {
    Runtime rt;
    auto* crateGo = GameObject::Create("Crate");
    crateGo->transform()->SetPosition({10, 0, 0});
    crateGo->transform()->SetEulerAngles({0, 45, 0});
    auto* box = crateGo->AddComponent<BoxCollider>();
    box->size = {2, 2, 2};
    ExpectNear(box->ClosestPoint({10.2f, 0.3f, -0.1f}), {10.2f, 0.3f, -0.1f}); // inside: itself
    // Straight out along the box's own x axis, then up past its top.
    ExpectNear(box->ClosestPoint(Vector3(10, 5, 0) + Vector3(H, 0, -H) * 4.0f), Vector3(10 + H, 1, -H));
    ExpectNear(box->bounds().center, {10, 0, 0});
    // The bounds follow the world axes, not the box's. Each half side of 1 adds H along x and
    // along z, so the half width is 2H and the full width 4H, about 2.83, while the height stays
    // 2.
    ExpectNear(box->bounds().size, {4 * H, 2, 4 * H});

    auto* ball = GameObject::Create("Ball")->AddComponent<SphereCollider>();
    ball->radius = 2;
    ExpectNear(ball->ClosestPoint({0, 10, 0}), {0, 2, 0});
    ExpectNear(ball->bounds().size, {4, 4, 4});

    auto* post = GameObject::Create("Post")->AddComponent<CapsuleCollider>();
    // The object is moved after the collider was added, so the results below depend on the
    // transform's position at the time of the call. The capsule then runs from z = 2 to z = 8,
    // with its end centres at 3 and 7.
    post->transform()->SetPosition({0, 0, 5});
    post->direction = CapsuleCollider::Z_AXIS;
    post->radius = 1;
    post->height = 6;
    ExpectNear(post->ClosestPoint({0, 0, 20}), {0, 0, 8});
    ExpectNear(post->ClosestPoint({4, 0, 6}), {1, 0, 6});
    ExpectNear(post->bounds().size, {2, 2, 6});
    // The sphere's centre is 2.5 from the axis. Radii 1 + 1.5 = 2.5 just touch, which counts as an
    // overlap; 1 + 1.4 = 2.4 fall short.
    EXPECT_TRUE(post->OverlapsSphere({2.5f, 0, 5}, 1.5f));
    EXPECT_FALSE(post->OverlapsSphere({2.5f, 0, 5}, 1.4f));
}
