#pragma once
// The slot cursor: a short trail-and-sparkle flight from the point where a car was dropped on the track
// to the slot icon it now takes. It flies for 0.2 s, lands (the track redraws its slot icons, so the
// slot turns full as it arrives) and goes back to the pool a second later, once its trails have faded.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"

#include <vector>

namespace pitlane::garage {

class RaceArea;

class ActiveCarCursor : public engine::Component {
  public:
    static constexpr float FLIGHT_SECONDS = 0.2f;
    static constexpr float KILL_SECONDS = 1.2f;

    const char* TypeName() const override { return "ActiveCarCursor"; }
    // "index", "landed".
    void Describe(nlohmann::ordered_json& out) const override;

    engine::Vector3 source{0, 0, 0};
    engine::Vector3 destination{0, 0, 0};
    float startTime = 0;
    float endTime = 0;
    float killTime = 0;
    float now = 0;
    int index = 0; // the target slot
    // The track whose slot icons the landing redraws; the track above the cursor when unset.
    engine::Ref<RaceArea> track;

    // Flies from where it stands to dest (slot index) and activates itself.
    void Go(const engine::Vector3& dest, int slotIndex);
    // Trails cleared and off, particles cleared and stopped, back to the pool.
    void Kill();
    bool landed() const { return _landed; }

    void Update() override;

  private:
    void Land();
    void Collect();

    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
    std::vector<engine::Ref<engine::TrailRenderer>> _trails;
    bool _collected = false;
    bool _landed = false;
};

} // namespace pitlane::garage
