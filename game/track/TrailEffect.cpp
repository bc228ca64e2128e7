/*
 * Switches trails and particle systems from two lists that Collect fills once. The accessors and
 * SetVisible call it first, so no set-up call is needed; Describe only reports the last state
 * asked for.
 */
#include "game/track/TrailEffect.h"

#include <nlohmann/json.hpp>

namespace pitlane::garage {

void TrailEffect::Describe(nlohmann::ordered_json& out) const {
    out["visible"] = _isVisible;
}

void TrailEffect::Collect() {
    if (_collected) return;
    // A flag marks the search as done, since empty lists may be its true result. Effects added
    // below this object later are not picked up.
    _collected = true;
    for (engine::TrailRenderer* trail : GetComponentsInChildren<engine::TrailRenderer>(true))
        _trails.emplace_back(trail);
    for (engine::ParticleSystem* system : GetComponentsInChildren<engine::ParticleSystem>(true))
        _particles.emplace_back(system);
}

const std::vector<engine::Ref<engine::TrailRenderer>>& TrailEffect::trails() {
    Collect();
    return _trails;
}

const std::vector<engine::Ref<engine::ParticleSystem>>& TrailEffect::particles() {
    Collect();
    return _particles;
}

void TrailEffect::SetVisible(bool visible) {
    Collect();
    _isVisible = visible;
    for (const auto& trail : _trails)
        if (trail) trail->emitting = visible;
    // Each system is in the list on its own, so none is driven through its parent as well.
    for (const auto& system : _particles) {
        if (!system) continue;
        if (visible)
            system->Play(false);
        else
            system->Stop(false);
    }
}

} // namespace pitlane::garage
