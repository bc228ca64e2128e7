/*
 * Holds an on/off value and passes each change through ShowState, so the check graphic's enabled
 * flag follows it.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

namespace pitlane::engine {

void Toggle::Describe(nlohmann::ordered_json& out) const {
    Selectable::Describe(out);
    out["isOn"] = _isOn;
}

void Toggle::OnEnable() {
    ShowState();
}

void Toggle::SetIsOn(bool value) {
    // Setting the value already held calls no listener, so a listener may repeat it without
    // looping.
    if (value == _isOn) return;
    SetIsOnWithoutNotify(value);
    onValueChanged.Invoke(_isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    _isOn = value;
    ShowState();
}

void Toggle::SetGraphic(Graphic* g) {
    _graphic = g;
    ShowState();
}

void Toggle::ShowState() {
    if (Graphic* g = _graphic.Get()) g->SetEnabled(_isOn);
}

void Toggle::OnPointerClick(PointerEventData& /*data*/) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

} // namespace pitlane::engine
