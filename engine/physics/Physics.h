#pragma once
// The physics queries the game asks: which colliders touch a sphere, and what a ray hits first. Only
// colliders that are enabled on active objects take part; results come in collider creation order.

#include "engine/physics/Collider.h"
#include "engine/render/LayerMask.h"

#include <limits>
#include <vector>

namespace pitlane::engine {

enum class QueryTriggerInteraction {
    USE_GLOBAL, // as Physics::queriesHitTriggers says
    IGNORE,
    COLLIDE,
};

class Physics {
  public:
    // Rays skip the Ignore Raycast layer unless asked; overlaps take every layer unless asked.
    static constexpr int DEFAULT_RAYCAST_LAYERS = ~(1 << LayerMask::IGNORE_RAYCAST);
    static constexpr int ALL_LAYERS = LayerMask::ALL_LAYERS;
    static constexpr float INFINITE_DISTANCE = std::numeric_limits<float>::infinity();

    // Whether queries report trigger colliders by default (true at start).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // Fills results with at most maxResults colliders touching the sphere and returns how many.
    static int OverlapSphereNonAlloc(const Vector3& center, float radius, Collider** results, int maxResults,
                                     int layerMask = ALL_LAYERS,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::USE_GLOBAL);
    static std::vector<Collider*>
    OverlapSphere(const Vector3& center, float radius, int layerMask = ALL_LAYERS,
                  QueryTriggerInteraction triggers = QueryTriggerInteraction::USE_GLOBAL);
    static bool CheckSphere(const Vector3& center, float radius, int layerMask = ALL_LAYERS,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::USE_GLOBAL);

    // The nearest hit within maxDistance (ties go to the earlier collider).
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = INFINITE_DISTANCE,
                        int layerMask = DEFAULT_RAYCAST_LAYERS,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::USE_GLOBAL);
    // Every hit within maxDistance, nearest first.
    static std::vector<RaycastHit>
    RaycastAll(const Ray& ray, float maxDistance = INFINITE_DISTANCE, int layerMask = DEFAULT_RAYCAST_LAYERS,
               QueryTriggerInteraction triggers = QueryTriggerInteraction::USE_GLOBAL);
};

} // namespace pitlane::engine
