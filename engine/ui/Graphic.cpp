/*
 * Looks up a graphic's rectangle, canvas and group alpha on each call instead of storing them, so
 * nothing here needs refreshing after a re-parent.
 */
#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"

#include <nlohmann/json.hpp>

namespace pitlane::engine {

void Graphic::Describe(nlohmann::ordered_json& out) const {
    out["color"] = ColorToHex(_color);
}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Graphic::canvas() const {
    return gameObject() ? gameObject()->GetComponentInParent<Canvas>() : nullptr;
}

Color Graphic::EffectiveColor() const {
    Color c = _color;
    // Alpha 0.5 under a resolved group alpha of 0.5 gives 0.25; _color itself stays unchanged.
    c.a *= CanvasGroup::Resolve(gameObject()).alpha;
    return c;
}

} // namespace pitlane::engine
