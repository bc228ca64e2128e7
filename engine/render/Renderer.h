#pragma once
// What the desktop front end draws of the world, held as state: a material (colour, texture offset,
// named parameters), the Renderer base, and the mesh, sprite and line renderers. The game only sets
// and reads these; nothing here draws.

#include "engine/core/GameObject.h"
#include "engine/physics/Geometry.h"
#include "engine/platform/PngImage.h"
#include "engine/render/Gradient.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pitlane::engine {

struct Material {
    std::string name;
    Color color = Color::White();
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};
    // A picture downloaded at run time (the promotion icon); none for the drawn look.
    std::shared_ptr<const RgbaImage> mainTexture;

    void SetVector(const std::string& property, const Vector4& value) { vectors[property] = value; }
    // Zero for a property never set.
    Vector4 GetVector(const std::string& property) const;
    void SetFloat(const std::string& property, float value) { floats[property] = value; }
    float GetFloat(const std::string& property) const;
    bool HasProperty(const std::string& property) const;

    std::map<std::string, Vector4> vectors;
    std::map<std::string, float> floats;
};

class Renderer : public Component {
  public:
    Renderer();
    const char* TypeName() const override { return "Renderer"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // Drawn when active and enabled and not hidden by a LOD group.
    bool isVisible() const { return isActiveAndEnabled() && _lodVisible; }
    // Set by the LOD group that owns this renderer.
    void SetLodVisible(bool visible) { _lodVisible = visible; }
    bool lodVisible() const { return _lodVisible; }

    // Higher draws later (on top) among renderers the camera draws together.
    int sortingOrder = 0;

    // The material shared with other renderers; changing it changes them all.
    const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
    // A null material gives this renderer a fresh default one.
    void SetSharedMaterial(std::shared_ptr<Material> material);
    // This renderer's own material: a shared one is copied on first use, so changes stay here.
    Material& material();

    // Shorthands on material(); the getters read without copying a shared material.
    Color color() const { return _material->color; }
    void SetColor(const Color& c) { material().color = c; }
    Vector2 textureOffset() const { return _material->mainTextureOffset; }
    void SetTextureOffset(const Vector2& offset) { material().mainTextureOffset = offset; }
    void SetVector(const std::string& property, const Vector4& value) {
        material().SetVector(property, value);
    }
    Vector4 GetVector(const std::string& property) const { return _material->GetVector(property); }
    void SetFloat(const std::string& property, float value) { material().SetFloat(property, value); }
    float GetFloat(const std::string& property) const { return _material->GetFloat(property); }

    // World-space box around what is drawn (a point at the object's position by default).
    virtual Bounds bounds() const;

  private:
    std::shared_ptr<Material> _material;
    bool _ownMaterial = true;
    bool _lodVisible = true;
};

// The paint on a road ribbon, in metres along and across it: edge lines, lines between lanes
// (dashed), stretches with kerbs along both edges, and marks across the road (the lap line). Lanes
// are drawn when there are two or more; a race road has four.
struct RoadMarkings {
    struct Stretch {
        float from = 0; // arc lengths along the centre line from its first point
        float to = 0;
    };
    struct Mark {
        float at = 0;     // arc length along the centre line
        float length = 1; // along the road
        bool checkered = true;
    };
    int lanes = 1;
    float laneWidth = 0; // 0: the ribbon's width shared evenly
    float edgeWidth = 0.25f;
    float lineWidth = 0.15f;
    float dashLength = 2.0f;
    float gapLength = 2.0f;
    Color edgeColor{0.93f, 0.93f, 0.9f, 1};
    Color lineColor{0.98f, 0.84f, 0.3f, 1};
    Color kerbColor{0.86f, 0.2f, 0.2f, 1};
    float kerbWidth = 0.6f;
    std::vector<Stretch> kerbs;
    std::vector<Mark> marks;
};

// A procedurally drawn model: a shape id ("box", "sphere", "ribbon", ...) of a given size, centred on
// the object and turned and scaled with it.
class MeshRenderer : public Renderer {
  public:
    const char* TypeName() const override { return "MeshRenderer"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;

    std::string shape = "box";
    Vector3 size{1, 1, 1}; // local units, before the object's scale
    std::string label;     // optional text the desktop draws on the model
    // Centre line of path-like shapes ("ribbon"), local space; the ribbon is size.x wide.
    std::vector<Vector3> points;
    // A ribbon with these is a road and drawn with its paint.
    std::optional<RoadMarkings> road;
};

// A flat sprite facing the camera, by sprite id (described in the assets).
class SpriteRenderer : public Renderer {
  public:
    const char* TypeName() const override { return "SpriteRenderer"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;

    std::string sprite;
    Vector2 size{1, 1}; // local units, before the object's scale
    bool flipX = false;
    bool flipY = false;
};

// A polyline with a width and colour ramp along it.
class LineRenderer : public Renderer {
  public:
    const char* TypeName() const override { return "LineRenderer"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;

    int positionCount() const { return static_cast<int>(_positions.size()); }
    // Grows with copies of the last point (or the origin) and shrinks from the end.
    void SetPositionCount(int count);
    // Out-of-range indexes are ignored (set) or read as the origin (get).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> positions) { _positions = std::move(positions); }
    const std::vector<Vector3>& positions() const { return _positions; }
    // A point in world space, whichever space the positions are in.
    Vector3 WorldPosition(int index) const;

    bool useWorldSpace = true; // else positions are in the object's local space
    bool loop = false;
    float startWidth = 1;
    float endWidth = 1;
    Gradient colorGradient;

  private:
    std::vector<Vector3> _positions;
};

// World box of a local box (centre, size) under a transform's position, rotation and lossy scale.
Bounds TransformedBox(const Transform& transform, const Vector3& localCenter, const Vector3& localSize);

} // namespace pitlane::engine
