#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

namespace pitlane::engine {

namespace {
ButtonAnimatorHook& AnimatorHook() {
    static ButtonAnimatorHook hook;
    return hook;
}
} // namespace

void SetButtonAnimatorHook(ButtonAnimatorHook hook) {
    AnimatorHook() = std::move(hook);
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
    if (auto& hook = AnimatorHook()) hook(gameObject(), trigger);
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
