#pragma once
// What drafting shows: the chevron marker on the road behind the car ahead (DraftingUI, with the relay
// of its animation events, DraftingUiShim) and the jetstream behind the player's car (DraftBoostEffect).
// Only one marker is active at a time: the one behind the car the player is drafting.

#include "engine/anim/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/core/Seams.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"

#include <vector>

namespace pitlane::race {

class DraftingUI : public engine::Component {
  public:
    static constexpr int ROWS = 3;
    static constexpr int CHEVRONS = 3;
    static constexpr float FADE_IN_RATE = 5;
    static constexpr float FADE_OUT_RATE = 12;

    const char* TypeName() const override { return "DraftingUI"; }
    void Describe(nlohmann::ordered_json& out) const override;

    // Scene data: three chevrons per row, and the animator of the pulses ("Pulse1".."Pulse3").
    std::vector<engine::Ref<engine::SpriteRenderer>> firstSprites, secondSprites, thirdSprites;
    engine::Ref<engine::Animator> draftingUIAnim;

    int state = -1;
    int newState = 0;
    float alpha = 0;
    float targetAlpha = 0;
    int instanceId = 0;
    bool _boosting = false;

    // The chevrons lit in each state: row r shows chevron LitChevron(state, r).
    static int LitChevron(int state, int row);
    // The state for a strength: RoundToInt(Lerp(0, 5, InverseLerp(0, 0.9, value))), 1 for a faint value.
    static int StateFor(float value);

    void UpdateVisual(float value);
    void Activate();
    static void DeactivateAll();
    static void BoostActiveDraftingUI();
    void Boost();
    void DoneBoosting() { _boosting = false; }
    bool IsActive() const;
    static int activeInstanceId() { return *_activeInstanceId; }
    static int lastActiveInstanceId() { return *_lastActiveInstanceId; }

    void Awake() override;
    void Update() override;

  private:
    void Colour();
    std::vector<engine::Ref<engine::SpriteRenderer>> _spriteRenderers;
    std::vector<engine::Color> _full, _clear;
    engine::Ref<engine::Animator> _animator;
    static engine::ProcessStatic<int> _activeInstanceId;
    static engine::ProcessStatic<int> _lastActiveInstanceId;
    static engine::ProcessStatic<bool> _boostActive;
    static engine::ProcessStatic<int> _nextInstanceId;
};

// On a child of the marker: the boost animation's end event.
class DraftingUiShim : public engine::Component {
  public:
    const char* TypeName() const override { return "DraftingUiShim"; }
    engine::Ref<DraftingUI> draftingUI;
    void Awake() override;
    void DoneBoosting();
};

class DraftBoostEffect : public engine::Component {
  public:
    const char* TypeName() const override { return "DraftBoostEffect"; }
    void Describe(nlohmann::ordered_json& out) const override;

    float fullTrailTime = 2;
    float strength = -1;

    void SetStrength(float s);
    void DoBoostEffect();
    void Start() override;

  private:
    void Cache();
    bool _cached = false;
    std::vector<engine::Ref<engine::TrailRenderer>> _trails;
    std::vector<engine::Ref<engine::MeshRenderer>> _meshes;
    std::vector<engine::Ref<engine::ParticleSystem>> _particles;
};

} // namespace pitlane::race
