#pragma once
// Draws the world as the cameras see it, painter's style (no depth buffer): per camera, its
// background, then every visible renderer it sees, by sorting order, flat things (track ribbons,
// lines, trails, planes) before solid ones, and far to near. Boxes are shaded by a directional light,
// cylinders are wheels with a hub, ribbons with road markings get their paint (edge lines, lane
// lines, kerbs, a checkered lap line), sprites their pictures; shapes the window does not know are
// small squares.

#include "app/desktop/Painter.h"
#include "engine/render/Camera.h"

#include <functional>
#include <string>
#include <vector>

namespace pitlane::engine {
class Renderer;
class TrailRenderer;
class LineRenderer;
class ParticleSystem;
class SpriteRenderer;
class MeshRenderer;
} // namespace pitlane::engine

namespace pitlane::desktop {

class TextRenderer;
class SpriteCache;

// A camera's view of the canvas: camera-space points (z = depth along the view) to reference pixels.
class CameraView {
  public:
    explicit CameraView(const engine::Camera& camera);

    engine::Vector3 ToCamera(const engine::Vector3& world) const;
    // A camera-space point in front of the near plane to reference pixels.
    engine::Vector2 ToScreen(const engine::Vector3& cameraPoint) const;
    // World point to reference pixels; false when behind the near plane.
    bool Project(const engine::Vector3& world, engine::Vector2& screen, float* depth = nullptr) const;
    // Pixels that a world length at a world point spans on screen (0 behind the camera).
    float PixelsOf(const engine::Vector3& world, float length) const;
    // A world polygon clipped to the near plane and projected; empty when nothing is left.
    std::vector<engine::Vector2> ProjectPolygon(const std::vector<engine::Vector3>& world) const;

    float nearPlane() const { return _near; }
    float farPlane() const { return _far; }
    const engine::Vector3& position() const { return _position; }
    const engine::Vector3& forward() const { return _forward; }
    const engine::Vector3& up() const { return _up; }
    const engine::Vector3& right() const { return _right; }
    bool orthographic() const { return _orthographic; }

  private:
    glm::mat4 _view;
    float _scaleX, _scaleY;
    float _near, _far;
    bool _orthographic;
    engine::Vector3 _position, _forward, _up, _right;
};

class WorldRenderer {
  public:
    explicit WorldRenderer(TextRenderer* labels = nullptr, SpriteCache* sprites = nullptr)
        : _labels(labels), _sprites(sprites) {}
    // Draws every enabled camera in draw order; a plain dark canvas when there is none.
    void Draw(Painter& painter);

  private:
    struct Item {
        int sortingOrder;
        bool flat;
        float depth;
        size_t order;
        std::function<void(Painter&)> draw;
    };
    // What every collector needs of one renderer; Add queues one draw.
    struct Collector {
        const CameraView& view;
        const engine::Renderer& renderer;
        engine::Vector3 centre;
        engine::Color color;
        float depth;
        size_t order;
        std::vector<Item>& items;
        void Add(bool flat, float sortDepth, std::function<void(Painter&)> draw) const;
    };
    struct Face {
        std::vector<engine::Vector3> points;
        engine::Color color;
    };
    void DrawCamera(Painter& painter, const engine::Camera& camera, bool first);
    // One collector per kind of renderer (and per family of mesh shapes).
    void Collect(const CameraView& view, engine::Renderer* renderer, std::vector<Item>& items);
    void CollectTrail(const Collector& c, const engine::TrailRenderer& trail);
    void CollectLine(const Collector& c, const engine::LineRenderer& line);
    void CollectParticles(const Collector& c, const engine::ParticleSystem& particles);
    void CollectSprite(const Collector& c, const engine::SpriteRenderer& sprite);
    void CollectMesh(const Collector& c, const engine::MeshRenderer& mesh);
    void CollectRibbon(const Collector& c, const engine::MeshRenderer& mesh, bool line);
    void CollectPlane(const Collector& c, const engine::MeshRenderer& mesh, bool plane);
    void CollectSolid(const Collector& c, const engine::MeshRenderer& mesh, const std::string& shape);
    std::vector<Face> VisibleFaces(const CameraView& view, const engine::MeshRenderer& mesh,
                                   const engine::Color& color) const;
    static std::vector<engine::Vector3> WheelHub(const CameraView& view, const engine::MeshRenderer& mesh);

    TextRenderer* _labels;
    SpriteCache* _sprites;
    engine::Vector3 _light{0, -1, 0};
};

} // namespace pitlane::desktop
