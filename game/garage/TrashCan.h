#pragma once
// The board's trash can: a space that takes a dropped car only to throw it away. It stands outside the
// layouts, so it is never one of the board's spaces and never holds a car; its visuals do not change.

#include "game/garage/MergeSpace.h"

namespace pitlane::garage {

class TrashCan : public MergeSpace {
  public:
    static constexpr const char* PULSE_TRIGGER = "Pulse";

    const char* TypeName() const override { return "TrashCan"; }

    // Scene data.
    engine::Ref<engine::ParticleSystem> trashParticles;

    void SetFadedVisual() override {}
    void SetFullVisual() override {}
    void Purge() override {}

    // The pulse, the particles and the trash sound.
    void PlayTrashEffect();
};

} // namespace pitlane::garage
