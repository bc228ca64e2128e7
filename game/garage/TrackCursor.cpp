/*
 * Moves a pooled effect from where it stands to a given point and retires it by the clock. Go
 * records the ends and times of the flight, restarts the trails and particles and activates the
 * object; Update interpolates, calls Land on arrival and Kill once killTime has passed. Go takes
 * the current position as its source, so the cursor must be placed before the call.
 */
#include "game/garage/TrackCursor.h"

#include "engine/core/Time.h"
#include "game/core/ObjectPoolManager.h"
#include "game/garage/RaceArea.h"

#include <nlohmann/json.hpp>

namespace pitlane::garage {

void ActiveCarCursor::Collect() {
    // The lists are gathered once and kept when the object is reused.
    if (_collected) return;
    _collected = true;
    for (auto* p : GetComponentsInChildren<engine::ParticleSystem>(true))
        _particles.emplace_back(p);
    for (auto* t : GetComponentsInChildren<engine::TrailRenderer>(true))
        _trails.emplace_back(t);
}

void ActiveCarCursor::Go(const engine::Vector3& dest, int slotIndex) {
    Collect();
    source = transform()->position();
    destination = dest;
    index = slotIndex;
    _landed = false;
    for (const auto& t : _trails)
        if (engine::TrailRenderer* trail = t.Get()) {
            // Drops the points of an earlier flight, which would otherwise be joined to the new
            // start.
            trail->Clear();
            trail->emitting = true;
        }
    for (const auto& p : _particles)
        if (engine::ParticleSystem* particles = p.Get()) {
            particles->Clear();
            particles->Play();
        }
    startTime = engine::Time::time();
    endTime = startTime + FLIGHT_SECONDS;
    killTime = startTime + KILL_SECONDS;
    gameObject()->SetActive(true);
}

void ActiveCarCursor::Update() {
    now = engine::Time::time();
    engine::Transform* t = transform();
    if (startTime <= now && now < endTime) {
        // Started at 10.0, the flight ends at 10.2; at 10.05 the fraction is 0.25.
        t->SetPosition(engine::Lerp(source, destination, (now - startTime) / (endTime - startTime)));
        if (t->position() == destination) Land();
        return;
    }
    // The last frame inside the window usually falls short of the end, so the position is set
    // exactly here. The comparison then keeps Land from running again while the trails fade until
    // killTime.
    if (t->position() != destination) {
        t->SetPosition(destination);
        Land();
    }
    if (killTime <= now) Kill();
}

void ActiveCarCursor::Land() {
    _landed = true;
    for (const auto& tr : _trails)
        if (engine::TrailRenderer* trail = tr.Get()) trail->emitting = false;
    for (const auto& p : _particles)
        if (engine::ParticleSystem* particles = p.Get()) particles->Stop();
    RaceArea* area = track ? track.Get() : GetComponentInParent<RaceArea>();
    if (area) area->RefreshActiveCarsCapacity();
}

void ActiveCarCursor::Kill() {
    // Kill may come before any Go, when the lists are still empty.
    Collect();
    for (const auto& tr : _trails)
        if (engine::TrailRenderer* trail = tr.Get()) {
            trail->Clear();
            trail->emitting = false;
        }
    for (const auto& p : _particles)
        if (engine::ParticleSystem* particles = p.Get()) {
            particles->Clear();
            particles->Stop();
        }
    game::ObjectPoolManager::DestroyPooled(gameObject());
}

void ActiveCarCursor::Describe(nlohmann::ordered_json& out) const {
    out["index"] = index;
    out["landed"] = _landed;
}

} // namespace pitlane::garage
