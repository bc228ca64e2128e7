#include "engine/ui/Selectable.h"

#include "engine/anim/Animator.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

namespace pitlane::engine {

ButtonAnimatorHook& ButtonAnimator() {
    static ButtonAnimatorHook hook([](GameObject* go, const std::string& trigger) {
        if (!go) return;
        if (auto* animator = go->GetComponent<Animator>(); animator && animator->HasParameter(trigger))
            animator->SetTrigger(trigger);
    });
    return hook;
}

RectTransform* Selectable::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

void Selectable::SetTargetGraphic(Graphic* g) {
    _targetGraphic = g;
}

void Selectable::Describe(nlohmann::ordered_json& out) const {
    // Activity has its own entry in the dump; this says whether the flag and the groups allow a tap.
    out["interactable"] = _interactable && CanvasGroup::Resolve(gameObject()).interactable;
}

bool Selectable::IsInteractable() const {
    if (!_interactable || !IsAlive() || !isActiveAndEnabled()) return false;
    return CanvasGroup::Resolve(gameObject()).interactable;
}

void Selectable::FireTrigger(const std::string& trigger) {
    ButtonAnimator()(gameObject(), trigger);
}

void Selectable::OnPointerDown(PointerEventData& /*data*/) {
    if (!IsInteractable()) return;
    _pressed = true;
    FireTrigger(PRESSED_TRIGGER);
}

void Selectable::OnPointerUp(PointerEventData& /*data*/) {
    if (!_pressed) return;
    _pressed = false;
    FireTrigger(NORMAL_TRIGGER);
}

void Selectable::OnDisable() {
    // A widget switched off mid-press comes back unpressed.
    _pressed = false;
}

} // namespace pitlane::engine
