/*
 * Answers sphere and ray queries by walking every collider from Collider::All() and leaving the
 * shape test to the collider itself. Each collider first passes one shared filter for activity,
 * layer and trigger handling. The sphere queries share one walk and differ only in a callback that
 * can end it early, while the ray queries run their own loops to compare or sort distances. The
 * one piece of state is a process-wide trigger flag, read when a query asks for USE_GLOBAL.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

namespace pitlane::engine {

namespace {
bool g_queriesHitTriggers = true;
// Exists for its initializer, which registers the lambda that puts the flag back to true on a
// process reset.
[[maybe_unused]] const bool g_resetRegistered = RegisterProcessReset([] { g_queriesHitTriggers = true; });

// The trigger setting matters for trigger colliders alone: a solid collider on a wanted layer
// passes even with IGNORE.
bool Candidate(const Collider* c, int layerMask, QueryTriggerInteraction triggers) {
    if (!c->isQueryable() || !LayerMask(layerMask).Contains(c->layer())) return false;
    if (!c->isTrigger) return true;
    if (triggers == QueryTriggerInteraction::USE_GLOBAL) return g_queriesHitTriggers;
    return triggers == QueryTriggerInteraction::COLLIDE;
}

// A radius of 0 is valid; a NaN radius fails the >= test, and infinities are turned away by
// isfinite.
bool ValidSphere(const Vector3& center, float radius) {
    return radius >= 0 && std::isfinite(radius) && std::isfinite(center.x) && std::isfinite(center.y) &&
           std::isfinite(center.z);
}

// Calls f for each touching collider in list order until f returns false. An invalid sphere makes
// no calls, so the queries built on this report 0, an empty list or false.
template <class F>
void ForEachOverlap(const Vector3& center, float radius, int layerMask, QueryTriggerInteraction triggers,
                    F&& f) {
    if (!ValidSphere(center, radius)) return;
    // A query may be made from a callback that creates colliders; walk a snapshot.
    const std::vector<Collider*> colliders = Collider::All();
    for (Collider* c : colliders)
        if (Candidate(c, layerMask, triggers) && c->OverlapsSphere(center, radius))
            if (!f(c)) return;
}
} // namespace

bool Physics::queriesHitTriggers() {
    return g_queriesHitTriggers;
}
void Physics::SetQueriesHitTriggers(bool value) {
    g_queriesHitTriggers = value;
}

int Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int maxResults,
                                   int layerMask, QueryTriggerInteraction triggers) {
    if (!results || maxResults <= 0) return 0;
    int count = 0;
    ForEachOverlap(center, radius, layerMask, triggers, [&](Collider* c) {
        results[count++] = c;
        // Ends the walk once the buffer is full, which keeps the next write in range: with
        // maxResults 2 the second store makes count 2 and 2 < 2 stops it. The colliders kept are
        // the first in list order, not the nearest.
        return count < maxResults;
    });
    return count;
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    std::vector<Collider*> out;
    ForEachOverlap(center, radius, layerMask, triggers, [&](Collider* c) {
        out.push_back(c);
        return true;
    });
    return out;
}

bool Physics::CheckSphere(const Vector3& center, float radius, int layerMask,
                          QueryTriggerInteraction triggers) {
    bool found = false;
    ForEachOverlap(center, radius, layerMask, triggers, [&](Collider*) {
        found = true;
        return false;
    });
    return found;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    bool found = false;
    for (Collider* c : Collider::All()) {
        if (!Candidate(c, layerMask, triggers)) continue;
        RaycastHit candidate;
        if (!c->Raycast(ray, candidate, maxDistance)) continue;
        // The found test is needed because hit arrives with the caller's values. The strict <
        // settles ties: for distances 5, 3, 3 the second collider stays. Without a hit the
        // caller's value is left untouched.
        if (!found || candidate.distance < hit.distance) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    for (Collider* c : Collider::All()) {
        if (!Candidate(c, layerMask, triggers)) continue;
        RaycastHit hit;
        if (c->Raycast(ray, hit, maxDistance)) hits.push_back(hit);
    }
    // A stable sort keeps hits at equal distance in collider order, matching the tie rule of
    // Raycast.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

} // namespace pitlane::engine
