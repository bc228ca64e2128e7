/*
 * Checks that a camera's mappings between world, viewport and screen agree with one another, with
 * its matrices and with its rays, then how cameras are chosen, ordered and used for tapping. Most
 * mapping tests place points by right, up and depth along the camera's own axes, so the expected
 * depth is known without asking the camera. Screen points count pixels from the bottom-left corner
 * and carry depth in z. Each test builds a Runtime before creating objects, and the loops over
 * poses destroy their camera and step the runtime before making the next.
 */
#include "engine/render/Camera.h"

#include "engine/core/Dump.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pitlane::engine;

namespace {

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// One camera set-up. The name labels failures, and fovOrSize is read as a field of view or an
// orthographic size depending on the flag.
struct Pose {
    const char* name;
    Vector3 position;
    Vector3 euler;
    bool orthographic;
    float fovOrSize;
};

// The poses mix both projections with pitch, turn and roll, including a view straight down, so
// that a swapped axis or wrong rotation order cannot hide behind an unrotated camera.
const std::vector<Pose> POSES = {
    {"looking ahead", {0, 0, 0}, {0, 0, 0}, false, 60},
    {"raised and turned", {3, 5, -10}, {20, 30, 0}, false, 45},
    {"steep with roll", {-2, 12, 4}, {60, -135, 10}, false, 75},
    {"top-down orthographic", {0, 10, 0}, {90, 0, 0}, true, 6},
    {"tilted orthographic", {1, 2, 3}, {10, 200, 5}, true, 3},
};

// Builds the camera on a new object of its own, which callers reach through gameObject() to tag,
// deactivate or destroy it. The clip planes keep their defaults.
Camera* MakeCamera(const Pose& pose, const char* name = "Camera") {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(pose.position);
    go->transform()->SetEulerAngles(pose.euler);
    auto* camera = go->AddComponent<Camera>();
    camera->orthographic = pose.orthographic;
    if (pose.orthographic)
        camera->orthographicSize = pose.fovOrSize;
    else
        camera->fieldOfView = pose.fovOrSize;
    return camera;
}

// Points given in the camera's own frame (right, up, depth), spread over and beyond the view.
const std::vector<Vector3> CAMERA_FRAME_POINTS = {
    {0, 0, 1}, {0.5f, -0.3f, 4}, {-3, 2, 25}, {10, -8, 60}, {0.01f, 0.02f, 0.35f}, {2, 1, -5},
};

} // namespace

TEST(CameraTest, WorldToScreenAndBackRoundTrips) {
    Runtime rt;
    for (const Pose& pose : POSES) {
        SCOPED_TRACE(pose.name);
        Camera* camera = MakeCamera(pose);
        const Transform* t = camera->transform();
        for (const Vector3& local : CAMERA_FRAME_POINTS) {
            SCOPED_TRACE(testing::Message() << local.x << "," << local.y << "," << local.z);
            const Vector3 world =
                t->position() + t->right() * local.x + t->up() * local.y + t->forward() * local.z;
            // The point at depth -5 lies behind the camera. It still has to map, with its sign
            // kept in z, or the way back could not recover it.
            const Vector3 screen = camera->WorldToScreenPoint(world);
            // z is the depth along the view direction, in world units.
            EXPECT_NEAR(screen.z, local.z, 1e-3f);
            // The tolerance grows with distance because float error does: for the point (10, -8,
            // 60), about 61.4 away, it is 2e-3 * 62.4, or roughly 0.125.
            ExpectNear(camera->ScreenToWorldPoint(screen), world, 2e-3f * (1 + glm::length(local)));
            const Vector3 viewport = camera->WorldToViewportPoint(world);
            ExpectNear(camera->ViewportToWorldPoint(viewport), world, 2e-3f * (1 + glm::length(local)));
            // Going through the viewport must end at the same pixel and depth as the direct
            // mapping.
            ExpectNear(camera->ViewportToScreenPoint(viewport), screen, 1e-2f);
        }
        Destroy(camera->gameObject());
        rt.Step();
    }
}

TEST(CameraTest, ProjectsWithTheLeftHandedAxes) {
    Runtime rt;
    // 90 degrees of vertical view: at depth 10 the view is 20 high and 20 * 1080 / 1920 = 11.25 wide.
    Camera* camera = MakeCamera({"ahead", {0, 0, 0}, {0, 0, 0}, false, 90});
    struct Case {
        Vector3 world, screen;
    };
    // At depth 10 one unit covers 1920 / 20 = 96 pixels, so x = 2.8125 lands 270 right of the
    // centre, at 810. At depth 20 the view is 40 high and a unit covers 48 pixels, so y = 5 gives
    // 960 + 240 = 1200.
    const std::vector<Case> cases = {
        {{0, 0, 10}, {540, 960, 10}},         // straight ahead: the centre
        {{5.625f, 10, 10}, {1080, 1920, 10}}, // right (+x) and up (+y): the top-right corner
        {{-5.625f, -10, 10}, {0, 0, 10}},     // the bottom-left corner is the origin
        {{2.8125f, 0, 10}, {810, 960, 10}},   // half way to the right edge
        {{0, 5, 20}, {540, 1200, 20}},        // farther away, nearer the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world.x << "," << c.world.y << "," << c.world.z);
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen, 1e-2f);
    }
    // Turned right a quarter (now looking along +x): world +z is on its left.
    camera->transform()->SetEulerAngles({0, 90, 0});
    ExpectNear(camera->WorldToScreenPoint({10, 0, 0}), {540, 960, 10}, 1e-2f);
    // Depth is 10 again, so three units are 288 pixels and the points fall near 252 and 828.
    // Comparing the side alone is enough to catch a mirrored turn.
    EXPECT_LT(camera->WorldToScreenPoint({10, 0, 3}).x, 540);
    EXPECT_GT(camera->WorldToScreenPoint({10, 0, -3}).x, 540);
}

TEST(CameraTest, ScreenCentreLiesOnTheForwardAxis) {
    Runtime rt;
    for (const Pose& pose : POSES) {
        SCOPED_TRACE(pose.name);
        Camera* camera = MakeCamera(pose);
        const Transform* t = camera->transform();
        const Vector2 centre(Screen::width() / 2.0f, Screen::height() / 2.0f);
        const Ray ray = camera->ScreenPointToRay(centre);
        ExpectNear(ray.direction, t->forward(), 1e-5f);
        // The ray starts on the near plane, not at the camera's position, so distances along it
        // are shorter than depths by nearClipPlane on this axis.
        ExpectNear(ray.origin, t->position() + t->forward() * camera->nearClipPlane, 1e-4f);
        // The third component is the wanted depth; a pixel alone would name a whole line of
        // points.
        ExpectNear(camera->ScreenToWorldPoint(Vector3(centre, 7)), t->position() + t->forward() * 7.0f,
                   1e-4f);
        ExpectNear(camera->WorldToScreenPoint(t->position() + t->forward() * 12.0f), Vector3(centre, 12),
                   1e-2f);
        Destroy(camera->gameObject());
        rt.Step();
    }
}

TEST(CameraTest, ScreenPointRayPassesThroughTheWorldPoint) {
    Runtime rt;
    for (const Pose& pose : POSES) {
        SCOPED_TRACE(pose.name);
        Camera* camera = MakeCamera(pose);
        const Transform* t = camera->transform();
        for (const Vector3& local : CAMERA_FRAME_POINTS) {
            if (local.z <= camera->nearClipPlane) continue; // rays start on the near plane
            SCOPED_TRACE(testing::Message() << local.x << "," << local.y << "," << local.z);
            const Vector3 world =
                t->position() + t->right() * local.x + t->up() * local.y + t->forward() * local.z;
            const Vector3 screen = camera->WorldToScreenPoint(world);
            // Dropping z leaves just the pixel, so the ray has to find the point again without its
            // depth.
            const Ray ray = camera->ScreenPointToRay(Vector2(screen));
            EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
            // With a unit direction this dot product is the distance along the ray to the spot
            // nearest the world point. Comparing that spot with the point therefore measures how
            // far the ray misses it.
            const float along = glm::dot(world - ray.origin, ray.direction);
            EXPECT_GT(along, 0);
            ExpectNear(ray.GetPoint(along), world, 2e-3f * (1 + glm::length(local)));
        }
        Destroy(camera->gameObject());
        rt.Step();
    }
}

TEST(CameraTest, MatricesAgreeWithThePointMappings) {
    Runtime rt;
    for (const Pose& pose : POSES) {
        SCOPED_TRACE(pose.name);
        Camera* camera = MakeCamera(pose);
        const Transform* t = camera->transform();
        // Taken once per pose, which holds because nothing in the loop below moves the camera or
        // changes its settings.
        const glm::mat4 viewProjection = camera->viewProjectionMatrix();
        for (const Vector3& local : CAMERA_FRAME_POINTS) {
            if (local.z <= 0) continue;
            const Vector3 world =
                t->position() + t->right() * local.x + t->up() * local.y + t->forward() * local.z;
            // The view looks down -z, OpenGL style.
            EXPECT_NEAR((camera->viewMatrix() * Vector4(world, 1)).z, -local.z, 1e-3f);
            const Vector4 clip = viewProjection * Vector4(world, 1);
            const Vector3 viewport = camera->WorldToViewportPoint(world);
            // Viewport coordinates run from 0 to 1 and clip coordinates from -1 to 1 after the
            // division by w, so 0.75 in the viewport matches 0.5 here. In perspective w varies
            // with depth, so the division cannot be left out.
            EXPECT_NEAR(clip.x / clip.w, viewport.x * 2 - 1, 1e-3f);
            EXPECT_NEAR(clip.y / clip.w, viewport.y * 2 - 1, 1e-3f);
        }
        // Near and far planes land on -1 and +1 of the depth range.
        const Vector4 nearClip =
            viewProjection * Vector4(t->position() + t->forward() * camera->nearClipPlane, 1);
        const Vector4 farClip =
            viewProjection * Vector4(t->position() + t->forward() * camera->farClipPlane, 1);
        EXPECT_NEAR(nearClip.z / nearClip.w, -1, 1e-3f);
        EXPECT_NEAR(farClip.z / farClip.w, 1, 1e-3f);
        Destroy(camera->gameObject());
        rt.Step();
    }
}

TEST(CameraTest, FollowsTheScreenSize) {
    Runtime rt;
    // Landscape, set before the camera exists. The height is changed again further down with the
    // same camera, so the size must be read at each call and not kept from creation.
    rt.input().screenWidth = 1920;
    rt.input().screenHeight = 1080;
    Camera* camera = MakeCamera({"ahead", {0, 0, 0}, {0, 0, 0}, false, 90});
    EXPECT_FLOAT_EQ(camera->aspect(), 1920.0f / 1080.0f);
    ExpectNear(camera->WorldToScreenPoint({0, 0, 10}), {960, 540, 10}, 1e-2f);
    // With 90 degrees of vertical view the half height at depth 10 is 10 and the half width is 10
    // * 16 / 9, about 17.78, so this point is the top-right corner.
    ExpectNear(camera->WorldToScreenPoint({10 * 1920.0f / 1080.0f, 10, 10}), {1920, 1080, 10}, 1e-2f);
    // A broken screen size does not divide by zero.
    rt.input().screenHeight = 0;
    const Vector3 p = camera->WorldToScreenPoint({1, 1, 10});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(CameraTest, BadProjectionSettingsFallBackToUsableOnes) {
    Runtime rt;
    Camera* camera = MakeCamera({"ahead", {0, 0, 0}, {0, 0, 0}, false, 60});
    // All three settings are bad together: no opening angle, a near plane behind the camera and a
    // far plane behind even that. The mapping must still be invertible, not merely finite.
    camera->fieldOfView = 0;
    camera->nearClipPlane = -1;
    camera->farClipPlane = -5;
    const Vector3 world(0.001f, 0.002f, 3);
    const Vector3 screen = camera->WorldToScreenPoint(world);
    ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-3f);
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(std::isfinite(camera->projectionMatrix()[col][row]));
    // The clip planes set above stay in force, so size 0 is tried together with them.
    camera->orthographic = true;
    camera->orthographicSize = 0;
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row)
            EXPECT_TRUE(std::isfinite(camera->projectionMatrix()[col][row]));
}

TEST(CameraTest, MainIsTheFirstEnabledTaggedCameraElseTheFirstEnabled) {
    Runtime rt;
    // With no camera at all the answer is null, so callers have to check it.
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* first = MakeCamera(POSES[0], "First");
    Camera* second = MakeCamera(POSES[1], "Second");
    Camera* tagged = MakeCamera(POSES[2], "Tagged");
    EXPECT_EQ(Camera::main(), first);
    tagged->gameObject()->SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::main(), first);
    // The camera's own enabled flag is untouched; an inactive object is enough to take it out of
    // the choice.
    first->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), second);
    // Enabled again first, so that its destruction alone can explain why it is passed over. The
    // camera named First is still inactive, which leaves Second.
    tagged->SetEnabled(true);
    Destroy(tagged->gameObject());
    rt.Step();
    EXPECT_EQ(Camera::main(), second);
}

TEST(CameraTest, CamerasDrawByDepthThenCreationOrder) {
    Runtime rt;
    Camera* a = MakeCamera(POSES[0], "A");
    Camera* b = MakeCamera(POSES[0], "B");
    Camera* c = MakeCamera(POSES[0], "C");
    Camera* off = MakeCamera(POSES[0], "Off");
    a->depth = 1;
    b->depth = -1;
    c->depth = 1;
    off->depth = -5;
    off->SetEnabled(false);
    // Off has the lowest depth and would lead if disabled cameras counted. B follows at -1, and A
    // and C tie at 1, where the earlier created goes first.
    EXPECT_EQ(Camera::CamerasInDrawOrder(), (std::vector<Camera*>{b, a, c}));
    a->cullingMask = LayerMask::GetMask({"Default", "UI"});
    EXPECT_TRUE(a->Sees(LayerMask::UI));
    EXPECT_FALSE(a->Sees(LayerMask::WATER));
    // B keeps its default mask, which lets through even a layer nobody named.
    EXPECT_TRUE(b->Sees(31));
}

TEST(CameraTest, WorldObjectsCanBeTappedWhereTheMainCameraShowsThem) {
    Runtime rt;
    // The tag makes this the main camera, the one the expected point is taken from below. From z =
    // -10 the car at z = 5 is at depth 15.
    MakeCamera({"ahead", {0, 0, -10}, {0, 0, 0}, false, 60})->gameObject()->SetTag("MainCamera");
    auto* car = GameObject::Create("Car");
    car->transform()->SetPosition({1, 2, 5});
    car->AddComponent<BoxCollider>();
    auto point = ScreenPointOf(car);
    ASSERT_TRUE(point.has_value());
    const Vector3 expected = Camera::main()->WorldToScreenPoint({1, 2, 5});
    EXPECT_NEAR(point->x, expected.x, 1e-3f);
    EXPECT_NEAR(point->y, expected.y, 1e-3f);
    // Behind the camera there is nothing to tap.
    car->transform()->SetPosition({0, 0, -20});
    // At z = -20 the car is 10 units behind the camera. WorldToScreenPoint would still give a
    // pixel for it, so ScreenPointOf has to turn down such depths itself.
    EXPECT_FALSE(ScreenPointOf(car).has_value());
}
