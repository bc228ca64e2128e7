/*
 * Rays and axis-aligned boxes for the physics code. A ray's direction is made unit length on
 * construction, so distances along it are world distances. Boxes are held as centre and full size;
 * growing one goes through its min and max corners and FromMinMax. The remaining methods compare
 * corners axis by axis.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pitlane::engine {

Ray::Ray(const Vector3& rayOrigin, const Vector3& rayDirection) : origin(rayOrigin), direction(0, 0, 0) {
    const float length = glm::length(rayDirection);
    // Zero, tiny or non-finite input leaves the direction at zero, which IntersectRay treats as a
    // miss.
    if (std::isfinite(length) && length > 1e-12f) direction = rayDirection / length;
}

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    // Corners at 0 and 4 on an axis give centre 2 and size 4. min must not exceed max, or the size
    // comes out negative.
    return Bounds{(min + max) * 0.5f, max - min};
}

void Bounds::Encapsulate(const Vector3& point) {
    *this = FromMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

// Points on a face count as inside.
bool Bounds::Contains(const Vector3& point) const {
    const Vector3 lo = min(), hi = max();
    for (int i = 0; i < 3; ++i)
        if (point[i] < lo[i] || point[i] > hi[i]) return false;
    return true;
}

// The boxes are apart as soon as one axis shows a gap; sharing just a face counts as touching.
bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 lo = min(), hi = max(), otherLo = other.min(), otherHi = other.max();
    for (int i = 0; i < 3; ++i)
        if (hi[i] < otherLo[i] || otherHi[i] < lo[i]) return false;
    return true;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
    return glm::clamp(point, min(), max());
}

float Bounds::SqrDistance(const Vector3& point) const {
    // Zero for points inside, since the clamp leaves them where they are.
    const Vector3 d = point - ClosestPoint(point);
    return glm::dot(d, d);
}

Bounds BoundsOfOrientedBox(const Vector3& center, const Quaternion& rotation, const Vector3& halfExtents) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // Each world axis spans the projections of the three turned half edges.
    Vector3 worldHalf(0);
    // Column edge of m is that local edge's world direction, and fabs sums towards the farthest
    // corner. A cube of half extent 1 turned 45 degrees about y reaches 0.707 + 0.707 = 1.414 on x
    // and stays 1 on y.
    for (int axis = 0; axis < 3; ++axis)
        for (int edge = 0; edge < 3; ++edge)
            worldHalf[axis] += std::fabs(m[edge][axis] * halfExtents[edge]);
    return Bounds{center, worldHalf * 2.0f};
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    if (ray.direction == Vector3(0, 0, 0)) return false;
    const Vector3 lo = min(), hi = max();
    // Starting at 0 limits the test to what lies ahead, and an origin inside the box hits at
    // distance 0, where a BoxCollider reports a miss.
    float tNear = 0;
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(ray.direction[i]) < 1e-12f) {
            if (ray.origin[i] < lo[i] || ray.origin[i] > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - ray.origin[i]) / ray.direction[i];
        float t1 = (hi[i] - ray.origin[i]) / ray.direction[i];
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        // The slab intervals no longer overlap. This also drops boxes behind the origin, whose
        // tFar is negative.
        if (tNear > tFar) return false;
    }
    distance = tNear;
    return true;
}

} // namespace pitlane::engine
