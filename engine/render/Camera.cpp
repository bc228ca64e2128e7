/*
 * Converts points between world, viewport (0 to 1 across the view) and screen pixels, builds the
 * view and projection matrices, and chooses which cameras count. Each camera enters a shared list
 * in its constructor and leaves it in its destructor; main and CamerasInDrawOrder filter that
 * list. The projection matrix and the point conversions both rest on HalfExtents, so drawing and
 * picking agree on the visible area. In viewport and screen points z is the distance along the
 * camera's forward axis, in world units. A resolver registered at start-up finds the screen
 * position of world objects through the main camera.
 */
#include "engine/render/Camera.h"

#include "engine/core/Dump.h"
#include "engine/core/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/JsonValues.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
// Every camera that exists, in creation order; Camera::main and the draw order read it.
std::vector<Camera*>& AllCameras() {
    // Never destroyed, so that components freed late in shutdown can still remove themselves.
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}

// A camera stays listed until its destructor runs, so one that is disabled or awaiting destruction
// must be filtered out here.
bool Usable(const Camera* camera) {
    return camera->IsAlive() && camera->gameObject() && !camera->gameObject()->pendingDestroy() &&
           camera->isActiveAndEnabled();
}

// Avoids the division by zero for points in the camera's plane; keeps the sign.
float NonZeroDepth(float depth) {
    constexpr float MIN_DEPTH = 1e-6f;
    if (std::fabs(depth) >= MIN_DEPTH) return depth;
    return depth < 0 ? -MIN_DEPTH : MIN_DEPTH;
}

// World objects (with a collider or a renderer) can be tapped where the main camera shows them.
std::optional<Vector2> WorldScreenPoint(GameObject* go) {
    // The collider's bounds win when an object has both.
    Bounds bounds;
    if (auto* collider = go->GetComponent<Collider>())
        bounds = collider->bounds();
    else if (auto* renderer = go->GetComponent<Renderer>())
        bounds = renderer->bounds();
    else
        return std::nullopt;
    const Camera* camera = Camera::main();
    if (!camera) return std::nullopt;
    const Vector3 p = camera->WorldToScreenPoint(bounds.center);
    // A point behind a perspective camera still projects to a mirrored screen position, so z must
    // be positive. Writing it as !(z > 0) rejects NaN as well.
    if (!(p.z > 0) || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::nullopt;
    return Vector2(p.x, p.y);
}

// Runs during static initialisation; the comma expression gives the call a value to initialise the
// constant with.
[[maybe_unused]] const bool g_resolverRegistered = (AddScreenPointResolver(WorldScreenPoint), true);

const char* ClearFlagsName(Camera::ClearFlags flags) {
    switch (flags) {
    case Camera::ClearFlags::SKYBOX:
        return "skybox";
    case Camera::ClearFlags::SOLID_COLOR:
        return "solidColor";
    case Camera::ClearFlags::DEPTH:
        return "depth";
    case Camera::ClearFlags::NOTHING:
        return "nothing";
    }
    return "?";
}
} // namespace

Camera::Camera() {
    AllCameras().push_back(this);
}

Camera::~Camera() {
    // A pointer left behind would be dereferenced by the next search for the main camera.
    std::erase(AllCameras(), this);
}

int Camera::pixelWidth() const {
    // At least 1, so that aspect and ScreenToViewportPoint never divide by zero.
    return std::max(1, Screen::width());
}
int Camera::pixelHeight() const {
    return std::max(1, Screen::height());
}
float Camera::aspect() const {
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

float Camera::SafeNear() const {
    return std::isfinite(nearClipPlane) && nearClipPlane > 1e-4f ? nearClipPlane : 1e-4f;
}

// Keeps far beyond near, since the projection divides by their difference. With both at 0.3 the
// result is 0.30003 + 0.001 = 0.30103.
float Camera::SafeFar() const {
    const float nearPlane = SafeNear();
    return std::isfinite(farClipPlane) && farClipPlane > nearPlane * 1.0001f ? farClipPlane
                                                                             : nearPlane * 1.0001f + 1e-3f;
}

// Half the visible width and height: in world units for an orthographic camera, at distance 1 for
// a perspective one. The field of view is the full vertical angle, so 90 degrees gives a half
// height of tan(45°) = 1.
Vector2 Camera::HalfExtents() const {
    float halfHeight;
    if (orthographic) {
        halfHeight = std::isfinite(orthographicSize) && orthographicSize > 1e-5f ? orthographicSize : 1e-5f;
    } else {
        const float fov = std::isfinite(fieldOfView) ? Clamp(fieldOfView, 0.01f, 179.0f) : 60.0f;
        halfHeight = std::tan(fov * 0.5f * DEG2RAD);
    }
    return Vector2(halfHeight * aspect(), halfHeight);
}

// Read right to left: move the camera to the origin, undo its rotation, then flip z, because the
// camera looks along +z while the projections below expect -z. The conjugate is the inverse only
// of a unit quaternion, hence the normalize.
glm::mat4 Camera::viewMatrix() const {
    const glm::mat4 flipZ = glm::scale(glm::mat4(1.0f), Vector3(1, 1, -1));
    const glm::mat4 inverseRotation = glm::mat4_cast(glm::conjugate(glm::normalize(transform()->rotation())));
    return flipZ * inverseRotation * glm::translate(glm::mat4(1.0f), -transform()->position());
}

glm::mat4 Camera::projectionMatrix() const {
    const Vector2 half = HalfExtents();
    if (orthographic) return glm::orthoRH_NO(-half.x, half.x, -half.y, half.y, SafeNear(), SafeFar());
    // The frustum is given by its edges on the near plane, so the extents at distance 1 are scaled
    // by the near distance.
    return glm::frustumRH_NO(-half.x * SafeNear(), half.x * SafeNear(), -half.y * SafeNear(),
                             half.y * SafeNear(), SafeNear(), SafeFar());
}

// With a 90 degree view on a square screen, the camera-space point (1, 0, 2) has ndc (1, 0) / 2 =
// (0.5, 0) and so viewport (0.75, 0.5, 2).
Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Quaternion rotation = glm::normalize(transform()->rotation());
    const Vector3 local = glm::conjugate(rotation) * (world - transform()->position());
    const Vector2 half = HalfExtents();
    Vector2 ndc(local.x / half.x, local.y / half.y);
    if (!orthographic) ndc /= NonZeroDepth(local.z);
    return Vector3((ndc + 1.0f) * 0.5f, local.z);
}

// Undoes WorldToViewportPoint: (0.75, 0.5, 2) gives ndc (0.5, 0), times depth 2 is (1, 0, 2)
// again. In perspective, depth 0 yields the camera position whatever x and y are.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Vector2 ndc = Vector2(viewport) * 2.0f - 1.0f;
    const Vector2 half = HalfExtents();
    Vector2 lateral = ndc * half;
    if (!orthographic) lateral *= viewport.z;
    const Quaternion rotation = glm::normalize(transform()->rotation());
    return transform()->position() + rotation * Vector3(lateral, viewport.z);
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& screen) const {
    return Vector3(screen.x / static_cast<float>(pixelWidth()), screen.y / static_cast<float>(pixelHeight()),
                   screen.z);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& viewport) const {
    return Vector3(viewport.x * static_cast<float>(pixelWidth()),
                   viewport.y * static_cast<float>(pixelHeight()), viewport.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Starts on the near plane. Orthographic rays are parallel and differ only in origin; perspective
// ones fan out through the matching point one unit ahead, where HalfExtents measures.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 origin = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, SafeNear()));
    if (orthographic) return Ray(origin, transform()->forward());
    const Vector2 lateral = (Vector2(viewport) * 2.0f - 1.0f) * HalfExtents();
    return Ray(origin, glm::normalize(transform()->rotation()) * Vector3(lateral, 1.0f));
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const {
    return ViewportPointToRay(ScreenToViewportPoint(screen));
}

// The first usable camera with the main tag wins, in creation order; failing that the first usable
// one, and null when there is none.
Camera* Camera::main() {
    Camera* firstEnabled = nullptr;
    for (Camera* camera : AllCameras()) {
        if (!Usable(camera)) continue;
        if (camera->gameObject()->tag() == MAIN_CAMERA_TAG) return camera;
        if (!firstEnabled) firstEnabled = camera;
    }
    return firstEnabled;
}

std::vector<Camera*> Camera::CamerasInDrawOrder() {
    std::vector<Camera*> cameras;
    for (Camera* camera : AllCameras())
        if (Usable(camera)) cameras.push_back(camera);
    // Stable, so cameras of equal depth keep their creation order.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

// Writes the fields as set, rounded, not the guarded values the matrices use.
void Camera::Describe(nlohmann::ordered_json& out) const {
    out["projection"] = orthographic ? "orthographic" : "perspective";
    if (orthographic)
        out["orthographicSize"] = json::Rounded(orthographicSize);
    else
        out["fieldOfView"] = json::Rounded(fieldOfView);
    out["near"] = json::Rounded(nearClipPlane);
    out["far"] = json::Rounded(farClipPlane);
    out["depth"] = json::Rounded(depth);
    out["cullingMask"] = cullingMask;
    out["clearFlags"] = ClearFlagsName(clearFlags);
    out["backgroundColor"] = json::Of(backgroundColor);
}

} // namespace pitlane::engine
