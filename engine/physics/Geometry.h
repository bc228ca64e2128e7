#pragma once
// Plain geometry the render and physics layers share: a ray and an axis-aligned box in world space.

#include "engine/math/Math.h"

namespace pitlane::engine {

// A half-line from origin along a unit direction (a zero direction stays zero and hits nothing).
struct Ray {
    Vector3 origin{0, 0, 0};
    Vector3 direction{0, 0, 1};

    Ray() = default;
    Ray(const Vector3& rayOrigin, const Vector3& rayDirection);

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned box given by its centre and full size.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 size{0, 0, 0};

    Vector3 extents() const { return size * 0.5f; }
    Vector3 min() const { return center - extents(); }
    Vector3 max() const { return center + extents(); }
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);

    // Grows the box to hold the point or the other box.
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    void Expand(float amount) { size += Vector3(amount); }

    // Faces count as inside.
    bool Contains(const Vector3& point) const;
    bool Intersects(const Bounds& other) const;
    // The point itself when inside, else the nearest point on the surface.
    Vector3 ClosestPoint(const Vector3& point) const;
    float SqrDistance(const Vector3& point) const;
    // Slab test; distance is 0 when the ray starts inside.
    bool IntersectRay(const Ray& ray, float& distance) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

// The world box around a box turned by rotation (halfExtents along its own axes).
Bounds BoundsOfOrientedBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents);

} // namespace pitlane::engine
