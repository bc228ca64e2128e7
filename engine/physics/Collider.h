#pragma once
// Colliders: shapes on objects that the game's few physics queries test (sphere overlap, rays). Each
// shape follows its object's world position, rotation and lossy scale.

#include "engine/core/GameObject.h"
#include "engine/physics/Geometry.h"

#include <vector>

namespace pitlane::engine {

class Collider;

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0}; // outward surface normal at the point
    float distance = 0;      // from the ray's origin
    Collider* collider = nullptr;

    Transform* transform() const;
};

class Collider : public Component {
  public:
    Collider();
    ~Collider() override;
    const char* TypeName() const override { return "Collider"; }
    void Describe(nlohmann::ordered_json& out) const override;

    bool isTrigger = false;
    // The layer of the collider's object.
    int layer() const;
    // Alive, enabled and on an active object: only then does it take part in queries.
    bool isQueryable() const;

    // World-space box around the shape.
    virtual Bounds bounds() const = 0;
    // The point of the shape nearest to point (world space); the point itself when inside.
    virtual Vector3 ClosestPoint(const Vector3& point) const = 0;
    // Whether the shape touches the sphere.
    bool OverlapsSphere(const Vector3& center, float radius) const;
    // Casts the ray against this collider alone. False when the collider is not queryable, the ray
    // starts inside the shape, or the hit lies beyond maxDistance.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    // Every collider that exists, in creation order (for the physics queries).
    static const std::vector<Collider*>& All();

  protected:
    // The entry distance of the ray (unit direction) into the shape and the normal there; false on a
    // miss or when the origin is inside.
    virtual bool IntersectShape(const Ray& ray, float& distance, Vector3& normal) const = 0;
};

class BoxCollider : public Collider {
  public:
    const char* TypeName() const override { return "BoxCollider"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& point) const override;

    Vector3 center{0, 0, 0}; // local
    Vector3 size{1, 1, 1};   // local

    // World centre and half extents along the box's own (rotated) axes.
    Vector3 worldCenter() const;
    Vector3 worldHalfExtents() const;

  protected:
    bool IntersectShape(const Ray& ray, float& distance, Vector3& normal) const override;
};

class SphereCollider : public Collider {
  public:
    const char* TypeName() const override { return "SphereCollider"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& point) const override;

    Vector3 center{0, 0, 0}; // local
    float radius = 0.5f;     // local, scaled by the largest axis of the object's scale

    Vector3 worldCenter() const;
    float worldRadius() const;

  protected:
    bool IntersectShape(const Ray& ray, float& distance, Vector3& normal) const override;
};

// A cylinder with half-sphere ends along one local axis; height includes the ends.
class CapsuleCollider : public Collider {
  public:
    static constexpr int X_AXIS = 0;
    static constexpr int Y_AXIS = 1;
    static constexpr int Z_AXIS = 2;

    const char* TypeName() const override { return "CapsuleCollider"; }
    void Describe(nlohmann::ordered_json& out) const override;
    Bounds bounds() const override;
    Vector3 ClosestPoint(const Vector3& point) const override;

    Vector3 center{0, 0, 0}; // local
    float radius = 0.5f;     // scaled by the larger of the two other axes' scale
    float height = 2;        // scaled by the direction axis' scale; never less than two radii
    int direction = Y_AXIS;  // 0 x, 1 y, 2 z (others read as y)

    // The world segment between the centres of the two ends, and the world radius.
    void WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const;

  protected:
    bool IntersectShape(const Ray& ray, float& distance, Vector3& normal) const override;
};

} // namespace pitlane::engine
