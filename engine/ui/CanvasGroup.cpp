/*
 * Folds the groups on an object and its ancestors into one alpha and two flags. Resolve gathers
 * the chain of objects upwards, then ApplyGroupsOf passes a single State down through it, with
 * Apply combining one group at a time. A null object yields the default State.
 */
#include "engine/ui/CanvasGroup.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace pitlane::engine {

void CanvasGroup::Describe(nlohmann::ordered_json& out) const {
    out["alpha"] = _alpha;
    out["interactable"] = _interactable;
    out["blocksRaycasts"] = _blocksRaycasts;
}

void CanvasGroup::SetAlpha(float alpha) {
    _alpha = std::isnan(alpha) ? 0.0f : Clamp01(alpha);
}

void CanvasGroup::Apply(const CanvasGroup& g, State& state) {
    if (!g.IsAlive() || !g.enabled()) return;
    // Restart before combining, so this group's own values still count: inherited alpha 0.5 and
    // own alpha 0.8 give 0.8, not 0.4.
    if (g._ignoreParentGroups) state = State{};
    state.alpha *= g._alpha;
    state.interactable = state.interactable && g._interactable;
    state.blocksRaycasts = state.blocksRaycasts && g._blocksRaycasts;
}

bool CanvasGroup::ApplyGroupsOf(const GameObject* go, State& state) {
    bool restarted = false;
    for (const auto& c : go->components()) {
        auto* g = dynamic_cast<const CanvasGroup*>(c.get());
        if (!g) continue;
        // A restart also drops what groups earlier in this object's component list contributed.
        restarted = restarted || (g->IsAlive() && g->enabled() && g->_ignoreParentGroups);
        Apply(*g, state);
    }
    return restarted;
}

CanvasGroup::State CanvasGroup::Resolve(const GameObject* go) {
    // Walk up to the first group that ignores its parents, then combine from there down.
    std::vector<const GameObject*> chain;
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
        const GameObject* o = t->gameObject();
        chain.push_back(o);
        bool stops = false;
        for (const auto& c : o->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->IsAlive() && g->enabled())
                stops = stops || g->ignoreParentGroups();
        if (stops) break;
    }
    State state;
    // Outermost object first, because a restart wipes whatever was applied before it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        ApplyGroupsOf(*it, state);
    return state;
}

} // namespace pitlane::engine
