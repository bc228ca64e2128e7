#pragma once
// Base of every drawn widget: a colour with alpha and whether it takes part in raycasts. A graphic
// fills its RectTransform's rectangle.

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <nlohmann/json_fwd.hpp>

namespace pitlane::engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
  public:
    const char* TypeName() const override { return "Graphic"; }
    // "color" as #RRGGBBAA.
    void Describe(nlohmann::ordered_json& out) const override;

    Color color() const { return _color; }
    void SetColor(const Color& c) { _color = c; }
    // False lets touches pass through to what lies beneath.
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool value) { _raycastTarget = value; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;
    // The colour as drawn: its alpha times the alpha of the canvas groups above.
    Color EffectiveColor() const;

    // A further test after the rectangle test, for widgets whose shape is not their rectangle.
    virtual bool IsRaycastLocationValid(const Vector2& /*screenPoint*/) const { return true; }

  private:
    Color _color = Color::White();
    bool _raycastTarget = true;
};

} // namespace pitlane::engine
