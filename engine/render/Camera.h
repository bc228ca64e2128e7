#pragma once
// The camera that looks at the world: its projection (perspective or orthographic), the mappings
// between world, viewport and screen, and the draw order and layers the desktop renders it with.
//
// World convention (left-handed): +x right, +y up, +z forward; a camera looks along its transform's
// forward. Screen points are pixels of the screen with the origin at the bottom left; viewport points
// run 0..1 the same way. The z of a screen or viewport point is the depth along the view direction in
// world units.

#include "engine/core/GameObject.h"
#include "engine/physics/Geometry.h"
#include "engine/render/LayerMask.h"

#include <glm/mat4x4.hpp>
#include <vector>

namespace pitlane::engine {

class Camera : public Component {
  public:
    enum class ClearFlags { SKYBOX, SOLID_COLOR, DEPTH, NOTHING };

    static constexpr const char* MAIN_CAMERA_TAG = "MainCamera";

    Camera();
    ~Camera() override;
    const char* TypeName() const override { return "Camera"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // Projection. Out-of-range values are not stored back; they are limited where they are used
    // (field of view 0.01..179 degrees, near > 0, far > near, orthographic size > 0).
    float fieldOfView = 60;     // vertical, degrees
    float nearClipPlane = 0.3f; // world units
    float farClipPlane = 1000;  // world units
    bool orthographic = false;
    float orthographicSize = 5; // half the view height in world units

    // Drawing: cameras draw in increasing depth; only layers in the culling mask are drawn.
    float depth = 0;
    int cullingMask = LayerMask::ALL_LAYERS;
    ClearFlags clearFlags = ClearFlags::SKYBOX;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

    // Width / height of the screen (reference 1080x1920).
    float aspect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    bool Sees(int layer) const { return LayerMask(cullingMask).Contains(layer); }

    // World to view space, OpenGL style: the camera looks down -z in view space.
    glm::mat4 viewMatrix() const;
    // View to clip space, OpenGL style (normalised device coordinates -1..1 on all axes).
    glm::mat4 projectionMatrix() const;
    glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * viewMatrix(); }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // Rays start on the near plane; z of the point is ignored.
    Ray ViewportPointToRay(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ScreenPointToRay(const Vector2& screen) const { return ScreenPointToRay(Vector3(screen, 0)); }

    // The first enabled camera tagged MainCamera, else the first enabled camera (creation order);
    // null when there is none.
    static Camera* main();
    // Enabled cameras in the order they draw: by depth, ties in creation order.
    static std::vector<Camera*> CamerasInDrawOrder();

  private:
    // Half the view height and width at depth 1 (perspective) or in world units (orthographic).
    Vector2 HalfExtents() const;
    float SafeNear() const;
    float SafeFar() const;
};

} // namespace pitlane::engine
