#pragma once
// Fades and gates a whole branch of widgets: alpha multiplies down the hierarchy, interactable and
// blocksRaycasts combine with AND. A group with ignoreParentGroups starts afresh.

#include "engine/core/GameObject.h"

#include <nlohmann/json_fwd.hpp>

namespace pitlane::engine {

class CanvasGroup : public Component {
  public:
    struct State {
        float alpha = 1;
        bool interactable = true;
        bool blocksRaycasts = true;
    };

    const char* TypeName() const override { return "CanvasGroup"; }
    void Describe(nlohmann::ordered_json& out) const override;

    float alpha() const { return _alpha; }
    // Clamped to 0..1 (a value that is not a number counts as 0).
    void SetAlpha(float alpha);
    bool interactable() const { return _interactable; }
    void SetInteractable(bool value) { _interactable = value; }
    bool blocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool value) { _blocksRaycasts = value; }
    bool ignoreParentGroups() const { return _ignoreParentGroups; }
    void SetIgnoreParentGroups(bool value) { _ignoreParentGroups = value; }

    // Applies one group (if enabled) to the state inherited from above.
    static void Apply(const CanvasGroup& group, State& state);
    // Applies the enabled groups on one object to the state inherited from above. Returns true when
    // one of them ignores the parent groups (the state was restarted there).
    static bool ApplyGroupsOf(const GameObject* go, State& state);
    // The combined state of the groups on this object and its parents.
    static State Resolve(const GameObject* go);

  private:
    float _alpha = 1;
    bool _interactable = true;
    bool _blocksRaycasts = true;
    bool _ignoreParentGroups = false;
};

} // namespace pitlane::engine
