#pragma once
// Switches a group of trail and particle effects on and off together: the boost trail behind a car and
// the dust at its exhausts.

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

#include <vector>

namespace pitlane::garage {

class TrailEffect : public engine::Component {
  public:
    const char* TypeName() const override { return "TrailEffect"; }
    // "visible".
    void Describe(nlohmann::ordered_json& out) const override;

    // Every trail emits (or stops emitting) and every particle system plays (or stops).
    void SetVisible(bool visible);
    bool IsVisible() const { return _isVisible; }

    // The trails and particle systems on this object and below it, inactive ones included; looked up
    // on first use and kept.
    const std::vector<engine::Ref<engine::TrailRenderer>>& trails();
    const std::vector<engine::Ref<engine::ParticleSystem>>& particles();

  private:
    void Collect();

    std::vector<engine::Ref<engine::TrailRenderer>> _trails;
    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
    bool _collected = false;
    bool _isVisible = false;
};

} // namespace pitlane::garage
