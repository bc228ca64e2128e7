#pragma once
// An on/off switch: a tap flips it and calls onValueChanged with the new value; its check graphic
// is enabled while it is on.

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace pitlane::engine {

class Toggle : public Selectable, public IPointerClickHandler {
  public:
    const char* TypeName() const override { return "Toggle"; }
    // "interactable", "isOn".
    void Describe(nlohmann::ordered_json& out) const override;
    void OnEnable() override;

    UiEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    // Calls the listeners when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    Graphic* graphic() const { return _graphic.Get(); }
    void SetGraphic(Graphic* g);

    void OnPointerClick(PointerEventData& data) override;

  private:
    void ShowState();

    bool _isOn = false;
    Ref<Graphic> _graphic;
};

} // namespace pitlane::engine
