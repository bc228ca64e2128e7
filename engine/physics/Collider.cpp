/*
 * Tests box, sphere and capsule shapes against spheres and rays in world space. Colliders enter a
 * shared list on construction and leave it on destruction, and queries walk that list. Raycast
 * does the common checks and normalises the ray, then hands over to the shape's IntersectShape;
 * OverlapsSphere needs only the shape's ClosestPoint. World sizes and positions are worked out
 * from the transform on each call, so nothing is cached and nothing goes stale when an object
 * moves.
 */
#include "engine/physics/Collider.h"

#include "engine/render/JsonValues.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
std::vector<Collider*>& Registry() {
    // Never destroyed, so that components freed late in shutdown can still remove themselves.
    static auto* colliders = new std::vector<Collider*>();
    return *colliders;
}

// Keeps a NaN or infinite radius or height from spreading into the world measurements.
float FiniteOr(float value, float fallback) {
    return std::isfinite(value) ? value : fallback;
}

Quaternion WorldRotation(const Transform& t) {
    // Unit length is what lets the box code use the conjugate as the inverse rotation.
    return glm::normalize(t.rotation());
}

// Entry distance of a ray (unit direction) into a sphere; false when it misses, the sphere lies
// behind, or the origin is inside.
bool RaySphere(const Ray& ray, const Vector3& center, float radius, float& distance) {
    // Also rejects a NaN radius.
    if (!(radius > 0)) return false;
    const Vector3 oc = ray.origin - center;
    // Negative exactly when the origin is inside the sphere.
    const float c = glm::dot(oc, oc) - radius * radius;
    if (c < 0) return false;
    const float b = glm::dot(oc, ray.direction);
    if (b > 0) return false; // outside and heading away
    const float disc = b * b - c;
    if (disc < 0) return false;
    // The nearer root of t^2 + 2bt + c = 0. From (0,0,-5) along +z at a unit sphere at the origin,
    // c = 24, b = -5, disc = 1 and the distance is 4. max absorbs rounding when the ray starts on
    // the surface.
    distance = std::max(0.0f, -b - std::sqrt(disc));
    return true;
}

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    const Vector3 ab = b - a;
    const float lengthSq = glm::dot(ab, ab);
    // Both ends coincide when a capsule has shrunk to a sphere; this avoids 0 / 0.
    if (lengthSq <= 0) return a;
    return a + ab * Clamp01(glm::dot(p - a, ab) / lengthSq);
}
} // namespace

Transform* RaycastHit::transform() const {
    return collider ? collider->transform() : nullptr;
}

// ---- Collider ----

Collider::Collider() {
    // Adds a raw, non-owning pointer while the derived part is not yet constructed, so virtual
    // shape methods must not be called from here.
    Registry().push_back(this);
}

Collider::~Collider() {
    // Keeps the remaining colliders in creation order, at the cost of a linear search.
    std::erase(Registry(), this);
}

const std::vector<Collider*>& Collider::All() {
    // This is the live list, not a copy: creating or destroying a collider while looping over it
    // invalidates the iteration.
    return Registry();
}

int Collider::layer() const {
    return gameObject() ? gameObject()->layer() : 0;
}

bool Collider::isQueryable() const {
    // The gameObject() test has to come before the calls made through it.
    return IsAlive() && gameObject() && !gameObject()->pendingDestroy() && isActiveAndEnabled();
}

// Does not check isQueryable, unlike Raycast, so that is left to the caller. Touching counts: a
// box face at x = 1 and a sphere of radius 2 centred at x = 3 give 4 <= 4.
bool Collider::OverlapsSphere(const Vector3& sphereCenter, float sphereRadius) const {
    // A zero radius is allowed and tests a single point; negative and NaN radii are refused.
    if (!(sphereRadius >= 0)) return false;
    const Vector3 d = ClosestPoint(sphereCenter) - sphereCenter;
    return glm::dot(d, d) <= sphereRadius * sphereRadius;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    // An infinite maxDistance is accepted and means no limit.
    if (!isQueryable() || std::isnan(maxDistance) || maxDistance < 0) return false;
    if (ray.direction == Vector3(0, 0, 0)) return false;
    // Accept rays whose direction was set by hand without normalising.
    const Ray unit(ray.origin, ray.direction);
    float distance = 0;
    Vector3 normal(0);
    if (!IntersectShape(unit, distance, normal) || distance > maxDistance) return false;
    // hit is written only from here on, so a miss leaves the caller's value as it was.
    hit.point = unit.GetPoint(distance);
    hit.normal = normal;
    hit.distance = distance;
    hit.collider = const_cast<Collider*>(this);
    return true;
}

void Collider::Describe(nlohmann::ordered_json& out) const {
    // Written only when set. The shapes call this after adding their own fields, so it comes last
    // in the ordered output.
    if (isTrigger) out["isTrigger"] = true;
}

// ---- BoxCollider ----

Vector3 BoxCollider::worldCenter() const {
    // Scale, then rotation, then position. A local centre (1,0,0) with scale 2 and a 90 degree
    // turn about y lands at an offset of (0,0,-2).
    return transform()->position() + WorldRotation(*transform()) * (center * transform()->lossyScale());
}

Vector3 BoxCollider::worldHalfExtents() const {
    // abs keeps mirrored (negative) scales from producing negative extents, which would turn the
    // clamp in ClosestPoint inside out.
    return glm::abs(size * transform()->lossyScale()) * 0.5f;
}

Bounds BoxCollider::bounds() const {
    return BoundsOfOrientedBox(worldCenter(), WorldRotation(*transform()), worldHalfExtents());
}

Vector3 BoxCollider::ClosestPoint(const Vector3& point) const {
    const Quaternion rotation = WorldRotation(*transform());
    const Vector3 c = worldCenter(), half = worldHalfExtents();
    // In the box's own frame the nearest point is a clamp per axis: with half extents of 1, (3,
    // 0.5, 0) becomes (1, 0.5, 0). A point inside is left unchanged by the clamp.
    const Vector3 local = glm::conjugate(rotation) * (point - c);
    return c + rotation * glm::clamp(local, -half, half);
}

bool BoxCollider::IntersectShape(const Ray& ray, float& distance, Vector3& normal) const {
    // Slab test in the box's own frame (rotation only: the scale is in the half extents, so distances
    // stay world distances).
    const Quaternion rotation = WorldRotation(*transform());
    const Quaternion inverse = glm::conjugate(rotation);
    const Vector3 half = worldHalfExtents();
    const Vector3 o = inverse * (ray.origin - worldCenter());
    const Vector3 d = inverse * ray.direction;
    // tNear is the latest entry into a slab and tFar the earliest exit; the ray is in the box
    // between them. With half extents 1, origin (-5, 0.5, 0) and direction +x, the x slab gives
    // 4..6, so the distance is 4 and the normal (-1,0,0).
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int nearAxis = -1;
    for (int i = 0; i < 3; ++i) {
        // Nearly parallel to this pair of faces: dividing would blow up, and the ray is either
        // between them all along or never.
        if (std::fabs(d[i]) < 1e-9f) {
            if (std::fabs(o[i]) > half[i]) return false;
            continue;
        }
        float t0 = (-half[i] - o[i]) / d[i];
        float t1 = (half[i] - o[i]) / d[i];
        // A negative direction meets the far face first.
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > tNear) {
            tNear = t0;
            nearAxis = i;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    if (nearAxis < 0 || tNear < 0) return false; // starts inside (or behind the box)
    Vector3 localNormal(0);
    // The face entered last is the one hit, and its normal points against the ray along that axis.
    localNormal[nearAxis] = d[nearAxis] > 0 ? -1.0f : 1.0f;
    distance = tNear;
    normal = rotation * localNormal;
    return true;
}

void BoxCollider::Describe(nlohmann::ordered_json& out) const {
    out["center"] = json::Of(center);
    out["size"] = json::Of(size);
    Collider::Describe(out);
}

// ---- SphereCollider ----

Vector3 SphereCollider::worldCenter() const {
    return transform()->position() + WorldRotation(*transform()) * (center * transform()->lossyScale());
}

float SphereCollider::worldRadius() const {
    const Vector3 scale = glm::abs(transform()->lossyScale());
    // The largest axis is used so the shape stays a sphere under uneven scale: radius 0.5 with
    // scale (1, 3, 2) gives 1.5.
    return std::fabs(FiniteOr(radius, 0)) * std::max({scale.x, scale.y, scale.z});
}

Bounds SphereCollider::bounds() const {
    return Bounds{worldCenter(), Vector3(2 * worldRadius())};
}

Vector3 SphereCollider::ClosestPoint(const Vector3& point) const {
    const Vector3 c = worldCenter();
    const float r = worldRadius();
    const Vector3 d = point - c;
    const float length = glm::length(d);
    // Also covers a point exactly at the centre, so the division below never sees zero.
    if (length <= r) return point;
    return c + d * (r / length);
}

bool SphereCollider::IntersectShape(const Ray& ray, float& distance, Vector3& normal) const {
    const Vector3 c = worldCenter();
    if (!RaySphere(ray, c, worldRadius(), distance)) return false;
    // RaySphere has already refused a zero radius, so the hit point is apart from the centre and
    // can be normalised.
    normal = glm::normalize(ray.GetPoint(distance) - c);
    return true;
}

void SphereCollider::Describe(nlohmann::ordered_json& out) const {
    out["center"] = json::Of(center);
    out["radius"] = json::Rounded(radius);
    Collider::Describe(out);
}

// ---- CapsuleCollider ----

void CapsuleCollider::WorldSegment(Vector3& a, Vector3& b, float& worldRadius) const {
    const int axis = direction == X_AXIS || direction == Z_AXIS ? direction : Y_AXIS;
    const Vector3 scale = glm::abs(transform()->lossyScale());
    // The modulo picks the two axes other than the capsule's own.
    const float radiusScale = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    worldRadius = std::fabs(FiniteOr(radius, 0)) * radiusScale;
    // Never shorter than the two ends together, so the segment cannot turn negative. Radius 0.5,
    // height 2 and scale (1, 3, 2) along y give radius 1, height 6 and a half segment of 3 - 1 =
    // 2. If the height is too small, a and b coincide and the capsule is a sphere.
    const float worldHeight = std::max(std::fabs(FiniteOr(height, 0)) * scale[axis], 2 * worldRadius);
    Vector3 localAxis(0);
    localAxis[axis] = 1;
    const Quaternion rotation = WorldRotation(*transform());
    const Vector3 c = transform()->position() + rotation * (center * transform()->lossyScale());
    const Vector3 halfSegment = rotation * localAxis * (worldHeight * 0.5f - worldRadius);
    a = c - halfSegment;
    b = c + halfSegment;
}

Bounds CapsuleCollider::bounds() const {
    Vector3 a, b;
    float r;
    WorldSegment(a, b, r);
    // The box around both end centres, grown by the radius on each side.
    return Bounds::FromMinMax(glm::min(a, b) - Vector3(r), glm::max(a, b) + Vector3(r));
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& point) const {
    Vector3 a, b;
    float r;
    WorldSegment(a, b, r);
    // A capsule is every point within r of its segment, so the nearest segment point reduces the
    // problem to a sphere.
    const Vector3 q = ClosestOnSegment(a, b, point);
    const Vector3 d = point - q;
    const float length = glm::length(d);
    if (length <= r) return point;
    return q + d * (r / length);
}

bool CapsuleCollider::IntersectShape(const Ray& ray, float& distance, Vector3& normal) const {
    Vector3 a, b;
    float r;
    WorldSegment(a, b, r);
    if (!(r > 0)) return false;
    // Without this, a ray starting in the middle part could report the far end sphere as an entry.
    if (glm::distance(ClosestOnSegment(a, b, ray.origin), ray.origin) < r) return false; // starts inside

    // The capsule is the union of two end spheres and the side of a cylinder; with the origin outside
    // all of them, the nearest entry into any piece is the entry into the capsule.
    float best = std::numeric_limits<float>::infinity();
    float t;
    if (RaySphere(ray, a, r, t)) best = std::min(best, t);
    if (RaySphere(ray, b, r, t)) best = std::min(best, t);
    const Vector3 ab = b - a;
    const float segmentLength = glm::length(ab);
    if (segmentLength > 1e-9f) {
        const Vector3 u = ab / segmentLength;
        const Vector3 oa = ray.origin - a;
        // Removing the part along the axis turns the cylinder side into a ray against a circle.
        const Vector3 dPerp = ray.direction - u * glm::dot(ray.direction, u);
        const Vector3 oPerp = oa - u * glm::dot(oa, u);
        const float qa = glm::dot(dPerp, dPerp);
        // A ray parallel to the axis can only enter through an end sphere.
        if (qa > 1e-12f) {
            const float qb = glm::dot(oPerp, dPerp);
            const float qc = glm::dot(oPerp, oPerp) - r * r;
            const float disc = qb * qb - qa * qc;
            if (disc >= 0) {
                const float tSide = (-qb - std::sqrt(disc)) / qa;
                const float along = glm::dot(oa + ray.direction * tSide, u);
                // The cylinder is endless in the equation, so only hits between the end centres
                // count. For r = 1, ends at y = -1 and 1, and a ray from (-5,0,0) along +x, tSide
                // is 4 and along is 1 of 2; the end spheres give 5, so 4 wins.
                if (tSide >= 0 && along >= 0 && along <= segmentLength) best = std::min(best, tSide);
            }
        }
    }
    if (!std::isfinite(best)) return false;
    distance = best;
    const Vector3 p = ray.GetPoint(best);
    const Vector3 outward = p - ClosestOnSegment(a, b, p);
    const float length = glm::length(outward);
    // The normal points away from the nearest segment point, which suits both side and ends.
    normal = length > 0 ? outward / length : -ray.direction;
    return true;
}

void CapsuleCollider::Describe(nlohmann::ordered_json& out) const {
    out["center"] = json::Of(center);
    out["radius"] = json::Rounded(radius);
    out["height"] = json::Rounded(height);
    out["direction"] = direction;
    Collider::Describe(out);
}

} // namespace pitlane::engine
